/*
 * Prints one bill on the printer saved for the counter role, as a chain of callbacks.
 * printRequestedBill finds that printer, or asks for one, and hands it to counterAttempt, which
 * loads the bill, then the invoice settings, builds the receipt and sends it. A failed attempt
 * asks again and starts a new attempt with whatever printer the role then holds. The screen is
 * held by a guarded pointer throughout, because it may close between any two steps, and the
 * outside calls go through hooks that can be replaced.
 */
#include "printerscreens/CounterBillPrint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "billview/receipt/CounterReceipt.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Api.h"
#include "core/gateway/ApiEndPoints.h"
#include "core/theme/HexColor.h"
#include "printing/PrinterSender.h"
#include "printing/RolePrinterResolver.h"
#include "printing/SavedPrintersStore.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/Dialogs.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/PrinterQuestionSheet.h"

namespace {

const QString kCounterRole = QStringLiteral("counter");

// One set of hooks per container, empty until setHooks fills it; counterHooks supplies what is
// left empty.
const Provider<CounterBillPrint::Hooks> counterPrintHooks{
    "counterPrintHooks", [] { return new CounterBillPrint::Hooks(); }};

// Works on a copy, so the defaults filled in here never reach the stored set and a member left
// empty there stays empty.
CounterBillPrint::Hooks counterHooks() {
    CounterBillPrint::Hooks hooks = *appContainer().read(counterPrintHooks);
    if (!hooks.askSheet) {
        hooks.askSheet = [](QWidget *context, const QString &message,
                            Completion<std::optional<bool>> answer) {
            Util::AdaptiveSheetOptions options;
            // A tap beside the sheet does not dismiss it, so the print request is not dropped by
            // accident.
            options.barrierDismissible = false;
            NavRoute *route = Util::showAdaptiveSheet(
                context,
                [message](QWidget *parent) {
                    return printerQuestionSheet(
                        parent, {.sheetName = QStringLiteral("counterPrinterSheet"),
                                 .messageName = QStringLiteral("counterPrinterMessage"),
                                 .actionName = QStringLiteral("connect"),
                                 .title = QStringLiteral("Counter printer"),
                                 .message = message,
                                 .action = QStringLiteral("Connect")});
                },
                [answer](const QVariant &value) {
                    // A sheet closed without a result gives an invalid QVariant, which becomes
                    // none and so stays distinct from an explicit false.
                    answer(value.isValid() ? std::optional<bool>(value.toBool()) : std::nullopt);
                },
                options);
            // Without a route the close callback above has nothing to run it, so the answer is
            // given here; otherwise the caller would wait forever.
            if (route == nullptr) {
                answer(std::nullopt);
            }
        };
    }
    if (!hooks.openPrinterSettings) {
        hooks.openPrinterSettings = [](QWidget *context, Completion<> done) {
            Navigator *navigator = Navigator::of(context);
            // Completes at once when there is no navigator or the page was not pushed, for the
            // same reason: the flow waits for done before it reads the role again.
            if (navigator == nullptr ||
                navigator->pushNamed(QStringLiteral("PrinterSettingsScreen"),
                                     [done](const QVariant &) { done(); }) == nullptr) {
                done();
            }
        };
    }
    if (!hooks.loadBill) {
        hooks.loadBill = [](const QString &billId,
                            Completion<std::optional<BillDetailsModel>> done) {
            Api::request(QStringLiteral("getbill Api"), HttpMethod::get,
                         ApiHandler([done](const ApiReply &reply) {
                             // The model stays none unless the reply is an object, its status is
                             // true and the JSON reads as a bill, so the caller has one failure
                             // case to handle.
                             std::optional<BillDetailsModel> model;
                             if (reply.isObject() && reply.isTrue("status")) {
                                 if (auto read = BillDetailsModel::fromJson(reply.json)) {
                                     model = std::move(read).value();
                                 }
                             }
                             done(model);
                         }),
                         nlohmann::ordered_json::object(), ApiEndPoints::getbill(billId));
        };
    }
    if (!hooks.loadInvoiceSettings) {
        hooks.loadInvoiceSettings = [](const QString &businessId, QWidget *context,
                                       Completion<> done) {
            // The success flag is dropped on purpose of the signature: done only says that loading
            // ended, and the receipt is then built with whatever settings are stored.
            appContainer()
                .read(addBusinesProvider)
                ->getinvoiceSettings(businessId, context, QStringLiteral("1"),
                                     [done](bool) { done(); });
        };
    }
    if (!hooks.settings) {
        hooks.settings = [] {
            BillViewSettings settings;
            settings.isPermissionIdOn = [](qint64 id, bool defaultValue) {
                return appContainer().read(commonProvider)->isPermissionIdOn(id, defaultValue);
            };
            // Read when the receipt is built, after loadInvoiceSettings has ended, so freshly
            // loaded settings are seen. With nothing stored, the invoice settings keep their
            // default.
            const auto &stored = appContainer().read(addBusinesProvider)->invoiceSetting();
            if (stored && stored->data) {
                settings.invoiceSettings = stored->data;
            }
            return settings;
        };
    }
    return hooks;
}

// Steps 3 to 8 of one attempt on the given printer; a failure asks again until the bill
// prints or the user answers "Not now".
void counterAttempt(const QString &businessId, const QPointer<QWidget> &context,
                    const QString &billId, const SavedPrinter &printer,
                    const Completion<std::optional<QString>> &done) {
    // With the screen gone there is nowhere to show progress or a question, so the attempt ends as
    // one that tried nothing.
    if (!context) {
        done(std::nullopt);
        return;
    }
    // One copy of the hooks serves the whole attempt, and the callbacks below carry it along.
    const CounterBillPrint::Hooks hooks = counterHooks();
    const std::function<void()> closeProgress = CounterBillPrint::_showCounterLoading(context);
    // Every end of the attempt from here on goes through finish, so the progress dialog is closed
    // once, before any question sheet opens.
    const auto finish = [businessId, context, billId, closeProgress,
                         done](const std::optional<QString> &error) {
        if (context) {
            closeProgress();
        }
        // Reports straight away on success, where error is none, and also when the screen has
        // closed, since no further question can be asked then.
        if (!error || !context) {
            done(error);
            return;
        }
        CounterBillPrint::_askToConnectCounterPrinter(
            context, CounterBillPrint::failureMessage(*error),
            [businessId, context, billId, error, done](bool connected) {
                // Declining hands back the error of this attempt. If printer A failed, B was then
                // chosen and failed too, and the user declines, done gets B's error and not A's.
                if (!connected) {
                    done(error);
                    return;
                }
                // The role is read again rather than reusing the old printer, because the user may
                // just have assigned a different one.
                SavedPrintersStore::getRolePrinter(
                    kCounterRole, [businessId, context, billId, error,
                                   done](const std::optional<SavedPrinter> &again) {
                        if (!again) {
                            done(error);
                            return;
                        }
                        // Starts over from the beginning: a new progress dialog, and the bill and
                        // settings are loaded again.
                        counterAttempt(businessId, context, billId, *again, done);
                    });
            });
    };
    // The settings load waits for the bill, and a missing bill is only reported after both have
    // ended.
    hooks.loadBill(billId, [hooks, businessId, context, printer,
                            finish](const std::optional<BillDetailsModel> &reply) {
        hooks.loadInvoiceSettings(businessId, context, [hooks, reply, printer, finish] {
            if (!reply) {
                finish(QStringLiteral("Could not load bill details for printing."));
                return;
            }
            CounterReceipt::Sources sources;
            sources.settings = hooks.settings();
            CounterReceipt::buildInvoiceBytes(
                *reply, sources, [printer, finish](const CounterReceipt::Result &built) {
                    if (!built.ok) {
                        finish(QStringLiteral("Print error: ") + built.error);
                        return;
                    }
                    // finish takes the sender's result directly: none counts as printed, a text as
                    // the failure to show.
                    sendBytesToPrinter(built.bytes, printer.ip, printer.mac, printer.type,
                                       printer.sysName, finish);
                });
        });
    });
}

}  // namespace

// Replaces the whole set, so a member left empty here goes back to its default. An attempt already
// loading keeps the copy it took.
void CounterBillPrint::setHooks(Hooks hooks) {
    *appContainer().read(counterPrintHooks) = std::move(hooks);
}

// For the error "Print error: X" the sheet reads "Counter printer failed: Print error: X", then a
// blank line and the advice.
QString CounterBillPrint::failureMessage(const QString &error) {
    return QStringLiteral("Counter printer failed: ") + error +
           QStringLiteral("\n\nConnect or select another printer to print this bill.");
}

std::function<void()> CounterBillPrint::_showCounterLoading(QWidget *context) {
    // The returned function holds its own copy of the handle, so it can be copied into callbacks
    // and still closes this same dialog.
    const LoadingHandle handle = showLoading(context);
    return [handle] { hideLoading(handle); };
}

void CounterBillPrint::_askToConnectCounterPrinter(QWidget *context, const QString &message,
                                                   Completion<bool> done) {
    const QPointer<QWidget> screen(context);
    // Both ways of setting a printer end here. The answer comes from the stored role, so leaving
    // the settings screen without assigning a printer gives false.
    const auto assigned = [done] {
        SavedPrintersStore::getRolePrinter(
            kCounterRole, [done](const std::optional<SavedPrinter> &p) { done(p.has_value()); });
    };
    counterHooks().askSheet(
        context, message, [screen, done, assigned](const std::optional<bool> &answer) {
            // "Not now", a sheet closed without an answer and a closed screen all count as a
            // refusal.
            if (!answer.value_or(false) || !screen) {
                done(false);
                return;
            }
            SavedPrintersStore::getAll([screen, done, assigned](const QList<SavedPrinter> &all) {
                if (!screen) {
                    done(false);
                    return;
                }
                // The picker would have nothing to offer without saved printers, so the settings
                // screen opens instead, where one can be added.
                if (all.isEmpty()) {
                    counterHooks().openPrinterSettings(screen, assigned);
                    return;
                }
                RolePrinterResolver::showRolePrinterPicker(
                    screen, std::nullopt, all, QStringLiteral("Counter"),
                    [done, assigned](const std::optional<SavedPrinter> &chosen) {
                        // Leaving the picker without a choice leaves the role untouched.
                        if (!chosen) {
                            done(false);
                            return;
                        }
                        // The role is looked up only after the save has completed, otherwise the
                        // old assignment could be read.
                        SavedPrintersStore::setRolePrinterId(kCounterRole, chosen->id, assigned);
                    });
            });
        });
}

void CounterBillPrint::printRequestedBill(const QString &businessId, QWidget *context,
                                          const QString &billId,
                                          Completion<std::optional<QString>> done) {
    // The lookup answers through a callback, by which time the screen may be gone, so only a
    // guarded pointer is passed on.
    const QPointer<QWidget> screen(context);
    SavedPrintersStore::getRolePrinter(
        kCounterRole, [businessId, screen, billId, done](const std::optional<SavedPrinter> &p) {
            // A printer already assigned is used without a question.
            if (p) {
                counterAttempt(businessId, screen, billId, *p, done);
                return;
            }
            if (!screen) {
                done(std::nullopt);
                return;
            }
            _askToConnectCounterPrinter(
                screen,
                QStringLiteral("No counter printer is set. Connect a printer to print this bill "
                               "automatically."),
                [businessId, screen, billId, done](bool connected) {
                    // Nothing has been sent yet, so refusing here reports none and not an error.
                    if (!connected) {
                        done(std::nullopt);
                        return;
                    }
                    SavedPrintersStore::getRolePrinter(
                        kCounterRole, [businessId, screen, billId,
                                       done](const std::optional<SavedPrinter> &again) {
                            // The assignment may have been removed since the question was
                            // answered; that also counts as nothing tried.
                            if (!again) {
                                done(std::nullopt);
                                return;
                            }
                            counterAttempt(businessId, screen, billId, *again, done);
                        });
                });
        });
}
