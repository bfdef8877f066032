/*
 * Prints a kitchen ticket and lets the user recover when printing fails. The recovery loop asks
 * for an attempt, which finds the printer for the "kot" role, builds the ticket and sends it. A
 * failure opens a dialog whose answer ends the loop, prints again or leads to the choice of
 * another printer. The work runs through completion callbacks, so steps test again whether the
 * screen still exists before they go on. The caller is told printed or skipped; a failure stays
 * inside the loop.
 */
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "core/text/ShopClock.h"
#include "printing/RolePrinterResolver.h"
#include "printing/SavedPrintersStore.h"
#include "restaurant/floor/FloorSheets.h"
#include "restaurant/floor/RestroTableState.h"
#include "restaurant/kot/KotTicket.h"
#include "restaurant/kot/KotTransport.h"
#include "ui/Dialogs.h"
#include "ui/NavRoute.h"

namespace {

using kot::PrintResult;
using kot::PrintStatus;

// The result for an end without paper and without an error to show. The recovery loop passes it
// straight to its caller, since its status is not failed.
PrintResult kotSkipped() {
    return PrintResult{PrintStatus::skipped, std::nullopt};
}

}  // namespace

// Repeats _handleKOTPrint until a result other than failed arrives, the user skips or the screen
// goes away. A failed result never reaches done: it becomes a dialog, and skipping that dialog
// reports skipped.
void RestroTableState::_printKOTWithRecovery(const kot::Job &job,
                                             Completion<kot::PrintResult> done) {
    // One turn of the loop: an attempt unless a failed result is still at hand, then the
    // dialog for a failure.
    auto start = std::make_shared<std::function<void(std::optional<PrintResult>)>>();
    // Becomes null when the state object is destroyed, so a late callback can test it before
    // touching any member.
    QPointer<RestroTableState> self(this);
    // The loop holds itself weakly; what it waits for holds it.
    *start = [self, job, done, weak = std::weak_ptr(start)](std::optional<PrintResult> atHand) {
        // The strong pointer made here is copied into withResult, which keeps the function alive
        // after start goes out of scope. A strong capture in the function itself would form a
        // cycle and never be freed.
        const auto loop = weak.lock();
        if (!loop || !self || self->screenGone()) {
            done(kotSkipped());
            return;
        }
        auto withResult = [self, done, loop](const PrintResult &result) {
            if (!self || self->screenGone()) {
                done(kotSkipped());
                return;
            }
            if (result.status != PrintStatus::failed) {
                done(result);
                return;
            }
            // The failed result is captured along with the loop, so that backing out of the
            // printer choice can show the same error again.
            self->_showKOTPrintErrorDialog(
                result.message.value_or(QStringLiteral("Unknown print error")),
                Completion<kot::ErrorAction>(self.data(), [self, done, loop,
                                                           result](kot::ErrorAction action) {
                    if (!self || self->screenGone() || action == kot::ErrorAction::skip) {
                        done(kotSkipped());
                        return;
                    }
                    // Passing no result makes the next turn a fresh attempt, which also resolves
                    // the printer anew.
                    if (action == kot::ErrorAction::retry) {
                        (*loop)(std::nullopt);
                        return;
                    }
                    self->_showKOTChoosePrinterTypeSheet(
                        Completion<bool>(self.data(), [self, loop, result](bool connected) {
                            // No new printer was connected, so the old failure is handed back: the
                            // dialog reopens with the same message and nothing is sent to a
                            // printer in between.
                            if (!connected) {
                                (*loop)(result);
                                return;
                            }
                            SavedPrintersStore::getActive(Completion<std::optional<SavedPrinter>>(
                                self.data(), [loop](const std::optional<SavedPrinter> &active) {
                                    // The active printer takes over the "kot" role before the
                                    // retry. The next turn waits for the save to complete, because
                                    // the attempt looks the printer up by that role.
                                    if (active) {
                                        SavedPrintersStore::setRolePrinterId(
                                            QStringLiteral("kot"), active->id,
                                            Completion<>([loop] { (*loop)(std::nullopt); }));
                                        return;
                                    }
                                    (*loop)(std::nullopt);
                                }));
                        }));
                }));
        };
        if (atHand) {
            withResult(*atHand);
        } else {
            self->_handleKOTPrint(job, Completion<PrintResult>(self.data(), withResult));
        }
    };
    (*start)(std::nullopt);
}

// Makes one attempt and reports printed, failed or skipped. If the role yields no printer and none
// is saved, it offers the connection sheet first and then prints on the printer that became
// active.
void RestroTableState::_handleKOTPrint(const kot::Job &job, Completion<kot::PrintResult> done) {
    if (screenGone()) {
        done(kotSkipped());
        return;
    }
    QPointer<RestroTableState> self(this);
    // Shared by both ways of finding a printer, so the screen check and the rule for "regular"
    // printers hold for each.
    auto print = [self, job, done](const SavedPrinter &printer) {
        if (!self || self->screenGone()) {
            done(kotSkipped());
            return;
        }
        // A printer of this type gets no ticket, and the attempt counts as skipped, so no error
        // dialog appears.
        if (printer.type == QLatin1String("regular")) {
            done(kotSkipped());
            return;
        }
        // An error text turns into failed with that text as its message; an empty optional means
        // the ticket was printed.
        self->_printKOT(job, printer,
                        Completion<std::optional<QString>>(
                            self.data(), [done](const std::optional<QString> &error) {
                                done(error ? PrintResult{PrintStatus::failed, error}
                                           : PrintResult{PrintStatus::printed, std::nullopt});
                            }));
    };
    RolePrinterResolver::resolveRolePrinter(
        m_screen.data(), QStringLiteral("kot"), QStringLiteral("KOT"), false,
        Completion<std::optional<SavedPrinter>>(
            this, [self, done, print](const std::optional<SavedPrinter> &printer) {
                if (printer) {
                    print(*printer);
                    return;
                }
                SavedPrintersStore::getAll(Completion<QList<SavedPrinter>>(
                    self.data(), [self, done, print](const QList<SavedPrinter> &saved) {
                        // Printers are saved, so the picker was dismissed: no paper copy.
                        if (!saved.isEmpty() || !self || self->screenGone()) {
                            done(kotSkipped());
                            return;
                        }
                        self->_showKOTChoosePrinterTypeSheet(
                            Completion<bool>(self.data(), [self, done, print](bool connected) {
                                if (!connected) {
                                    done(kotSkipped());
                                    return;
                                }
                                SavedPrintersStore::getActive(
                                    Completion<std::optional<SavedPrinter>>(
                                        self.data(), [done, print](const auto &active) {
                                            // The sheet reported a connection, yet no printer is
                                            // active. Reporting this as failed rather than skipped
                                            // brings up the recovery dialog with its Retry button.
                                            if (!active) {
                                                done(PrintResult{
                                                    PrintStatus::failed,
                                                    QStringLiteral("Printer could not be saved, "
                                                                   "try again.")});
                                                return;
                                            }
                                            // Copied because the save may complete after this
                                            // callback has returned, when the reference would no
                                            // longer be valid.
                                            const SavedPrinter chosen = *active;
                                            SavedPrintersStore::setRolePrinterId(
                                                QStringLiteral("kot"), chosen.id,
                                                Completion<>([print, chosen] { print(chosen); }));
                                        }));
                            }));
                    }));
            }));
}

// Fills the ticket from the job and the printer's paper size, then sends it. Done receives an
// error text, or an empty optional on success.
void RestroTableState::_printKOT(const kot::Job &job, const SavedPrinter &printer,
                                 Completion<std::optional<QString>> done) {
    // A printer that is refused ends the attempt before a ticket is built, and the reason becomes
    // the dialog's message.
    if (const std::optional<QString> refused = kot::refusal(printer)) {
        done(refused);
        return;
    }
    kot::Ticket ticket;
    ticket.guestLabel = job.guestLabel;
    ticket.tableName = job.tableName;
    ticket.kotNumber = job.kotNumber;
    ticket.note = job.note.value_or(QString());
    ticket.paperSize = printer.paperSize;
    // A clock set in m_kotClock takes precedence over the shop clock for the time on the ticket.
    ticket.now = m_kotClock ? m_kotClock() : ShopClock::now();
    for (auto it = job.printable.cbegin(); it != job.printable.cend(); ++it) {
        // A key that no longer resolves still gets its line, with an empty label, so the entry is
        // not dropped from the ticket.
        const std::optional<restro::OrderLineInfo> info = _resolveOrderLineKey(it.key());
        ticket.lines << kot::TicketLine{it.value(), info ? info->label : QString()};
    }
    kot::sendTicket(kot::buildTicket(ticket), printer, std::move(done));
}

// Answers with the chosen action, and with skip when the screen is gone, the dialog cannot open or
// it closes without a choice.
void RestroTableState::_showKOTPrintErrorDialog(const QString &error,
                                                Completion<kot::ErrorAction> done) {
    if (screenGone()) {
        done(kot::ErrorAction::skip);
        return;
    }
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("KotPrintFailed"));
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(
        QStringLiteral("QWidget#KotPrintFailed{background:white;border-radius:16px;}"));
    content->setMinimumWidth(340);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("KOT print failed"), content);
    title->setStyleSheet(QStringLiteral("font-size:17px;font-weight:700;"));
    layout->addWidget(title);
    auto *text = new QLabel(error, content);
    text->setObjectName(QStringLiteral("KotPrintError"));
    // Shows the error literally, so characters that look like markup are not rendered.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    const QList<std::tuple<QString, QString, kot::ErrorAction>> actions{
        {QStringLiteral("Skip"), QStringLiteral("KotPrintSkip"), kot::ErrorAction::skip},
        {QStringLiteral("Change Printer"), QStringLiteral("KotPrintChange"),
         kot::ErrorAction::changePrinter},
        {QStringLiteral("Retry"), QStringLiteral("KotPrintRetry"), kot::ErrorAction::retry}};
    for (const auto &[label, name, action] : actions) {
        auto *button = new QPushButton(label, content);
        button->setObjectName(name);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(action == kot::ErrorAction::skip
                                  ? QStringLiteral("QPushButton{color:#858597;border:none;"
                                                   "padding:6px 10px;}")
                                  : QStringLiteral("QPushButton{color:#3D5CFF;border:none;"
                                                   "font-weight:600;padding:6px 10px;}"));
        // The action travels through the route as an int and is cast back in the popup's
        // completion.
        const int code = int(action);
        QObject::connect(button, &QPushButton::clicked, content, [content, code] {
            if (NavRoute *route = NavRoute::of(content)) {
                route->close(code);
            }
        });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    NavRoute *route = childPopup(
        m_screen.data(), content, false, Completion<QVariant>([done](const QVariant &value) {
            // A close without a value gives an invalid QVariant and counts as skip. An action
            // whose code is 0 is still a valid QVariant, so it is not mistaken for a dismissal.
            done(value.isValid() ? kot::ErrorAction(value.toInt()) : kot::ErrorAction::skip);
        }));
    // Without a route the content was never shown and has no parent to free it, so it is deleted
    // here.
    if (route == nullptr) {
        delete content;
        done(kot::ErrorAction::skip);
    }
}
