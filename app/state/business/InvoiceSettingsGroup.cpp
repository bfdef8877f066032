/*
 * Sends the requests behind the invoice settings, the licence types and the coin history, and
 * turns each reply into stored state plus a true or false for the caller. The three loads take a
 * ticket before sending, so only the latest call's reply may change the stored models; the two
 * saves take none and store nothing. The settings and coin loads show progress through a flag, the
 * others through a loading dialog. An applied reply ends in the same order: progress cleared,
 * notify, then done.
 */
#include "state/business/InvoiceSettingsGroup.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/gateway/ApiEndPoints.h"
#include "engine/LogCategory.h"
#include "state/AddBusinesProvider.h"

TANDIRO_LOGGING_CATEGORY(lcInvoiceSettings, "tandiro.business.invoice")

namespace business {

namespace {

// True when there is no reply or only empty text. Callers then end with false and show no toast,
// as there is no server message to pass on.
bool nothingCame(const ApiReply &reply) {
    return reply.kind == ApiReply::Kind::Absent || reply.isEmptyText();
}

}  // namespace

// The server's own "message" goes before fallback, which serves replies that carry none.
void InvoiceSettingsGroup::refused(const ApiReply &reply, const QString &fallback) const {
    m_services.toast(BusinessServices::textOr(reply, "message", fallback));
}

void InvoiceSettingsGroup::getinvoiceSettings(const QString &businessId, QObject *context,
                                              const QString &is_gst_bill, Completion<bool> fn) {
    // fn is moved from here, so everything below, the reply callback included, must use done.
    const Completion<bool> done(context, std::move(fn));
    // Taken before sending, so a call still under way is outdated from this moment: if A is sent
    // and then B, A's reply is dropped even when it arrives last.
    const RequestSequence::Ticket ticket = m_invoiceSettingsSeq.next();
    m_invoiceSettingsLoading = true;
    m_services.notify();
    // screen turns null if the object is destroyed while the request runs. hadScreen keeps that
    // case apart from a call made with no context at all.
    const QPointer<QObject> screen(context);
    const bool hadScreen = context != nullptr;
    // An empty is_gst_bill goes out as "1", the same value the default argument gives.
    const Json query{
        {"bussiness_id", BusinessServices::utf8(businessId)},
        {"is_gst_bill",
         BusinessServices::utf8(is_gst_bill.isEmpty() ? QStringLiteral("1") : is_gst_bill)}};
    m_services.send(
        QStringLiteral("getinvoice_settings Api"), HttpMethod::get, query,
        QStringLiteral("invoice-settings"),
        [this, screen, hadScreen, ticket, done](const ApiReply &reply) {
            bool ok = false;
            // The newer call, or leaveInvoiceSettings, now owns the loading flag, so an outdated
            // reply leaves it alone. done still runs with false, so its caller is not left
            // waiting.
            if (!m_invoiceSettingsSeq.isLatest(ticket)) {
                done(false);
                return;
            }
            if (reply.isEmptyText()) {
                // nothing to apply
            } else if (reply.isTrue("success")) {
                // An accepted reply that cannot be parsed is only logged: the settings read
                // earlier stay and done gets false.
                if (auto model = InvoiceSettingModel::fromJson(reply.json)) {
                    m_invoiceSetting = std::move(model).value();
                    ok = true;
                } else {
                    qCWarning(lcInvoiceSettings).noquote()
                        << "Error parsing invoice API Error: " << model.error().text();
                }
            } else if (const auto message = BusinessServices::textOf(reply, "message")) {
                // With a live screen the message shows on it; with no context given, snackBar gets
                // null; with a screen destroyed meanwhile, the message is dropped.
                if (screen || !hadScreen) {
                    m_services.snackBar(screen.data(), *message);
                }
            } else {
                qCDebug(lcInvoiceSettings) << "Error parsing invoice API Error: no message";
            }
            // Settled before done runs, so a callback that reads this group finds the flag down
            // and the new settings in place.
            m_invoiceSettingsLoading = false;
            m_services.notify();
            done(ok);
        });
}

// Success does not update m_invoiceSetting; the saved values appear there only after another
// getinvoiceSettings.
void InvoiceSettingsGroup::invoiceSettings(QObject *context, const Json &settings,
                                           Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const std::function<void()> closeLoading = m_services.openLoading(context);
    m_services.notify();
    m_services.send(QStringLiteral("invoice_settings Api"), HttpMethod::post, settings,
                    QStringLiteral("invoice-settings/upsert"),
                    [this, closeLoading, done](const ApiReply &reply) {
                        bool ok = false;
                        if (nothingCame(reply)) {
                            // nothing to apply
                        } else if (!reply.isTrue("success")) {
                            refused(reply, QStringLiteral("Something went wrong"));
                        } else {
                            ok = true;
                        }
                        // Reached by all three outcomes, so the dialog never outlasts the reply.
                        closeLoading();
                        m_services.notify();
                        done(ok);
                    });
}

void InvoiceSettingsGroup::getLicensesList(QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const RequestSequence::Ticket ticket = m_licenseTypesSeq.next();
    const std::function<void()> closeLoading = m_services.openLoading(context);
    m_services.notify();
    m_services.send(QStringLiteral("lecensesList Api"), HttpMethod::get, Json::object(),
                    QStringLiteral("license/types"),
                    [this, ticket, closeLoading, done](const ApiReply &reply) {
                        bool ok = false;
                        // Each call closes its own dialog, also when a newer one owns the list.
                        closeLoading();
                        // Must come after closeLoading: returning first would leave this call's
                        // dialog open.
                        if (!m_licenseTypesSeq.isLatest(ticket)) {
                            done(false);
                            return;
                        }
                        if (nothingCame(reply)) {
                            // nothing to apply
                        } else if (!reply.isTrue("success")) {
                            refused(reply, QStringLiteral("Something went wrong"));
                        } else if (auto model = LicenseTypeModel::fromJson(reply.json)) {
                            // The list is filled from the model just stored, so both change
                            // together. On a refusal or a parsing error both keep their earlier
                            // contents.
                            m_licenseTypes = std::move(model).value();
                            m_licenseTypeList = m_licenseTypes->data;
                            ok = true;
                        } else {
                            qCWarning(lcInvoiceSettings).noquote()
                                << "lecensesList parsing error: " << model.error().text();
                        }
                        m_services.notify();
                        done(ok);
                    });
}

void InvoiceSettingsGroup::licensesUpsert(const QString &businessId, QObject *context,
                                          const Json &licenses, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const std::function<void()> closeLoading = m_services.openLoading(context);
    m_services.notify();
    // The body is an object with the single key "licenses". Anything but an array is replaced by
    // an empty one, so a null licenses goes out as {"licenses": []}.
    m_services.send(QStringLiteral("LicensesUpsert Api"), HttpMethod::put,
                    Json{{"licenses", licenses.is_array() ? licenses : Json::array()}},
                    ApiEndPoints::LicensesUpsert(businessId),
                    [this, closeLoading, done](const ApiReply &reply) {
                        bool saved = false;
                        if (nothingCame(reply)) {
                            // nothing to apply
                        } else if (!reply.isTrue("success")) {
                            refused(reply, QStringLiteral("Failed to save legal details"));
                        } else {
                            saved = true;
                        }
                        closeLoading();
                        m_services.notify();
                        done(saved);
                    });
}

void InvoiceSettingsGroup::getcoin_history(bool onlyCount, QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const RequestSequence::Ticket ticket = m_coinHistorySeq.next();
    m_coinHistoryLoading = true;
    m_services.notify();
    // only_count travels as text, not as a boolean: onlyCount true gives page 1 and only_count
    // "true".
    m_services.send(QStringLiteral("coin_history Api"), HttpMethod::get,
                    Json{{"page", 1}, {"only_count", onlyCount ? "true" : "false"}},
                    QStringLiteral("common/get_coin_history"),
                    [this, ticket, done](const ApiReply &reply) {
                        bool ok = false;
                        if (!m_coinHistorySeq.isLatest(ticket)) {
                            done(false);
                            return;
                        }
                        // Acceptance is read from "status" here, not from "success" as in the
                        // other calls. A refusal without a message shows nothing, since there is
                        // no fallback text.
                        if (reply.isEmptyText()) {
                            // nothing to apply
                        } else if (!reply.isTrue("status")) {
                            if (const auto message = BusinessServices::textOf(reply, "message")) {
                                m_services.toast(*message);
                            }
                        } else if (auto model = CoinHistoryListModel::fromJson(reply.json)) {
                            // Replaces the earlier model and list instead of appending to them, as
                            // page 1 is always the one requested.
                            m_coinHistory = std::move(model).value();
                            m_coinHistoryList = m_coinHistory->results;
                            ok = true;
                        } else {
                            qCWarning(lcInvoiceSettings).noquote()
                                << "APi coin_history list length error " << model.error().text();
                        }
                        m_coinHistoryLoading = false;
                        m_services.notify();
                        done(ok);
                    });
}

// Leaves the licence types and their sequence alone: their request names no business, and a load
// under way may still apply. It does not notify, so refreshing views is up to the caller.
void InvoiceSettingsGroup::leaveInvoiceSettings() {
    // The new tickets are discarded; taking them is enough to outdate the loads under way. Those
    // replies then return before clearing their flags, which is why both flags are cleared here.
    m_invoiceSettingsSeq.next();
    m_coinHistorySeq.next();
    m_invoiceSettingsLoading = false;
    m_invoiceSetting.reset();
    m_coinHistoryLoading = false;
    m_coinHistory.reset();
    m_coinHistoryList.clear();
}

}  // namespace business
