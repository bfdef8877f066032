#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "core/gateway/ApiReply.h"
#include "core/gateway/WriteLanding.h"

// One kind of record write (a party, a payment account, a label setting...) whose reply may
// be lost. A write that got no readable answer (ApiReply::answered false) is unsettled: the
// screen says so, and a read of the server tells whether it landed. Until a read tells, the
// next write of the kind reads again before it sends anything, so a retry never saves twice
// what already landed. The unknown outcome's snack bars go as soon as the truth is known.
class WriteOnce final {
public:
    // What a read of the server told about the unsettled write; with landed, the answer the
    // write would have had (its record as the server now holds it).
    struct Found {
        WriteLanding landing = WriteLanding::unknown;
        ApiReply answer;
    };
    using Reply = std::function<void(const ApiReply &)>;
    // Sends the write once and hands its answer to the reply, exactly once.
    using Send = std::function<void(Reply)>;
    // Reads the server and tells what it found about this write, exactly once.
    using Check = std::function<void(std::function<void(const Found &)>)>;
    // The end of one action: the write's answer (or the one a read found for it), or none
    // when it ended without one (its outcome not known, or not sent); the screen was told.
    using Finish = std::function<void(const std::optional<ApiReply> &)>;

    // `what` names the record in the texts ("party"), `button` the control that saves it.
    WriteOnce(QString topic, QString what, QString button);

    // Sends the write, or first settles an earlier one of the kind. `check` is this write's
    // read, made with what the device held before it went out.
    void run(QObject *context, const Send &send, const Check &check, const Finish &finish);

    bool isUnsettled() const { return bool(m_unsettled); }
    // The business or the session left: what was unsettled is no longer this screen's.
    void forget();

    const QString &topic() const { return m_topic; }

private:
    void sendNow(const QPointer<QObject> &screen, const Send &send, const Check &check,
                 const Finish &finish);
    void settle(const QPointer<QObject> &screen, const Send &send, const Check &next,
                const Finish &finish);
    void say(const QPointer<QObject> &screen, const QString &text, bool aboutTheOutcome);
    void withdraw();

    QString m_topic;
    QString m_what;
    QString m_button;
    Check m_unsettled;  // the read of the write whose outcome is not known
    quint64 m_generation = 0;
    bool m_said = false;  // a snack bar of the topic may still be shown
};
