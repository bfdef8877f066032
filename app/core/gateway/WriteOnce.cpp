/*
 * Sends a write and, when no answer comes, reads the server to learn whether it landed. The
 * pending read is kept in m_unsettled: while it is set, run settles that earlier write before it
 * sends the new one. A generation number, raised by forget, lets late callbacks notice that their
 * action was abandoned. The callbacks capture this object, so it must outlive the sends and reads
 * it started.
 */
#include "core/gateway/WriteOnce.h"

#include <QLoggingCategory>

#include "core/base/Notices.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcWriteOnce, "tandiro.api.writeonce")

WriteOnce::WriteOnce(QString topic, QString what, QString button)
    : m_topic(std::move(topic)), m_what(std::move(what)), m_button(std::move(button)) {}

void WriteOnce::run(QObject *context, const Send &send, const Check &check, const Finish &finish) {
    const QPointer<QObject> screen(context);
    if (m_unsettled) {
        say(screen,
            QStringLiteral("Checking whether the last %1 was saved before saving again...")
                .arg(m_what),
            true);
        settle(screen, send, check, finish);
        return;
    }
    sendNow(screen, send, check, finish);
}

// Raising the generation turns callbacks still under way into stale ones: they finish without
// storing a read or showing a text.
void WriteOnce::forget() {
    m_unsettled = {};
    ++m_generation;
    withdraw();
}

void WriteOnce::sendNow(const QPointer<QObject> &screen, const Send &send, const Check &check,
                        const Finish &finish) {
    const quint64 generation = m_generation;
    send([this, screen, check, finish, generation](const ApiReply &answer) {
        if (answer.answered || generation != m_generation) {
            // An answer is the truth: what was said while it was not known goes.
            withdraw();
            finish(answer);
            return;
        }
        qCInfo(lcWriteOnce).noquote() << m_topic << "got no answer: reading the server";
        // This write's own read is stored before it runs, so an unknown outcome leaves it for the
        // next run.
        m_unsettled = check;
        say(screen,
            QStringLiteral("No answer from the server: checking whether the %1 was saved...")
                .arg(m_what),
            true);
        // The empty send means this pass only finds out; a write that did not land waits for the
        // user to press the button.
        settle(screen, {}, {}, finish);
    });
}

// Reads whether the unsettled write landed; not landed, `send` (if any) sends the new one.
void WriteOnce::settle(const QPointer<QObject> &screen, const Send &send, const Check &next,
                       const Finish &finish) {
    const quint64 generation = m_generation;
    // A copy, because the callback may clear m_unsettled while the check is still running.
    const Check check = m_unsettled;
    check([this, screen, send, next, finish, generation](const Found &found) {
        if (generation != m_generation) {
            finish(std::nullopt);
            return;
        }
        qCInfo(lcWriteOnce).noquote()
            << m_topic << "read back:"
            << (found.landing == WriteLanding::landed
                    ? "landed"
                    : (found.landing == WriteLanding::notLanded ? "not landed" : "unknown"));
        if (found.landing == WriteLanding::landed) {
            m_unsettled = {};
            withdraw();
            say(screen, QStringLiteral("The %1 was saved.").arg(m_what), false);
            // When called from run, the new write is not sent: its action ends with the answer
            // found for the earlier one.
            finish(found.answer);
            return;
        }
        if (found.landing == WriteLanding::notLanded) {
            // Cleared before sendNow, so that a new write without an answer can store its own
            // read.
            m_unsettled = {};
            if (send) {
                sendNow(screen, send, next, finish);
                return;
            }
            say(screen,
                QStringLiteral("The %1 was not saved. Press %2 to send it again.")
                    .arg(m_what, m_button),
                true);
        } else {
            // m_unsettled stays set here, so the next run reads again first.
            say(screen,
                QStringLiteral("Whether the %1 was saved is not known yet. Check the connection: "
                               "%2 checks again before it sends anything.")
                    .arg(m_what, m_button),
                true);
        }
        finish(std::nullopt);
    });
}

// Only texts about a pending outcome carry the topic; "was saved" goes without it, so a later
// withdraw leaves it alone.
void WriteOnce::say(const QPointer<QObject> &screen, const QString &text, bool aboutTheOutcome) {
    m_said = m_said || aboutTheOutcome;
    presentNotice({Notice::Kind::SnackBar, text, QString(), screen.data(),
                   aboutTheOutcome ? m_topic : QString()});
}

void WriteOnce::withdraw() {
    if (m_said) {
        m_said = false;
        withdrawNotices(m_topic);
    }
}
