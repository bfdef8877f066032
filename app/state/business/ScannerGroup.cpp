/*
 * Runs the phone scan over the shared socket and the camera scan through a page supplied from
 * outside. Opening a phone scan closes the previous one, asks the server and keeps the request id
 * from its answer; incoming results are then matched against that id. A counter raised by both
 * opening and closing shows whether an answer still concerns the current opening. Listening and
 * the open request are separate: ending one does not end the other. The camera scan uses neither
 * the id nor the counter.
 */
#include "state/business/ScannerGroup.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "engine/LogCategory.h"
#include "state/AddBusinesProvider.h"

TANDIRO_LOGGING_CATEGORY(lcScannerLink, "tandiro.business.scanner")

namespace business {

namespace {

// Shared by subscribing and unsubscribing. The spelling belongs to the exchange with the server
// and must stay letter for letter.
const QString kScanResultEvent = QStringLiteral("prodoct_scan_result");

// A request id as text: texts as they are, numbers written out; nothing else.
std::optional<QString> scanIdText(const nlohmann::ordered_json &map, const char *key) {
    const auto it = map.find(key);
    if (it == map.end()) {
        return std::nullopt;
    }
    if (it->is_string()) {
        return QString::fromStdString(it->get<std::string>());
    }
    // An id sent as 42 in one message and as "42" in another gives the same text, so the two still
    // match.
    if (it->is_number()) {
        return QString::fromStdString(it->dump());
    }
    return std::nullopt;
}

// The event's arguments are an array, here with the payload object as its single element.
void sendScanClose(const QString &requestId) {
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["request_id"] = requestId.toStdString();
    SocketManager::instance().socket()->emitEvent(QStringLiteral("prodoct_scan_close"),
                                                  nlohmann::ordered_json::array({payload}));
}

}  // namespace

ScannerGroup::ScannerGroup(AddBusinesProvider &owner, BusinessServices &services)
    : m_owner(owner), m_services(services) {}

void ScannerGroup::openProductScan(qint64 businessId, qint64 userId, QObject *context,
                                   Completion<ScanOpenResult> fn) {
    const Completion<ScanOpenResult> done(context, std::move(fn));
    // Also raises the counter, which is raised again below: from 4 it goes to 5 and then 6, and 6
    // is the ticket. An opening still unanswered is outdated by this.
    closeScan();
    const quint64 ticket = ++m_scanOpenSeq;
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["user_id"] = userId;
    payload["business_id"] = businessId;
    SocketManager::instance().socket()->emitWithAck(
        QStringLiteral("open_prodoct_scan"), nlohmann::ordered_json::array({payload}), &m_owner,
        Completion<SocketAckReply>([this, ticket, done](const SocketAckReply &reply) {
            // A failed, empty or non-object answer becomes an empty object, so the lookups below
            // need no further checks and it counts as refused.
            const nlohmann::ordered_json answer =
                reply.ok && !reply.args.empty() && reply.args[0].is_object()
                    ? reply.args[0]
                    : nlohmann::ordered_json::object();
            const auto status = answer.find("status");
            // Only the boolean true accepts; a text "true" or the number 1 does not.
            const bool accepted =
                status != answer.end() && status->is_boolean() && status->get<bool>();
            const std::optional<QString> requestId = scanIdText(answer, "request_id");
            const auto message = answer.find("message");
            const QString text = message != answer.end() && message->is_string()
                                     ? QString::fromStdString(message->get<std::string>())
                                     : QString();
            // Checked before the id is stored, otherwise a late answer would overwrite the id of
            // the newer request.
            if (ticket != m_scanOpenSeq) {
                // Closed or replaced while the server was still opening it.
                if (accepted && requestId) {
                    qCDebug(lcScannerLink) << "closing a scan request opened too late";
                    sendScanClose(*requestId);
                }
                done({false, QString()});
                return;
            }
            if (accepted) {
                m_scanRequestId = requestId;
            }
            done({accepted, text});
        }));
}

void ScannerGroup::listenScanResult(QObject *context,
                                    std::function<void(const Json &result)> onResult) {
    SocketIoClient *socket = SocketManager::instance().socket();
    // Dropping the earlier subscription first keeps a second call from delivering each scan twice.
    socket->off(kScanResultEvent);
    // Tied to the editor; the business state it reads may still go first.
    const QPointer<QObject> owner(&m_owner);
    socket->on(kScanResultEvent, context != nullptr ? context : &m_owner,
               [this, owner, onResult](const Json &args, const SocketAck &) {
                   // The owner is tested before anything reads this group's members. Malformed
                   // arguments are dropped without a word.
                   if (!owner || !args.is_array() || args.empty() || !args[0].is_object()) {
                       return;
                   }
                   const Json &result = args[0];
                   // Codes only for the request this desktop holds open: a phone still
                   // scanning for another (or a closed) one must not fill this bill.
                   if (!m_scanRequestId || scanIdText(result, "request_id") != m_scanRequestId) {
                       qCDebug(lcScannerLink) << "scan result of another request dropped";
                       return;
                   }
                   if (onResult) {
                       onResult(result);
                   }
               });
}

void ScannerGroup::closeScan() {
    // Raised even when no request is open, because an opening may still be waiting for its answer
    // and has to find itself outdated.
    ++m_scanOpenSeq;
    if (!m_scanRequestId) {
        return;
    }
    // The id is sent before it is forgotten, since the message is built from it.
    sendScanClose(*m_scanRequestId);
    m_scanRequestId.reset();
}

// Leaves the request open on the server; closeScan is what ends that.
void ScannerGroup::stopListening() {
    SocketManager::instance().socket()->off(kScanResultEvent);
}

void ScannerGroup::scanQR(std::function<void(const QString &)> setText, QObject *context,
                          Completion<> fn) {
    const Completion<> done(context, std::move(fn));
    m_services.notify();
    // With no scanner page set, the call still completes, so a waiting caller is not left hanging.
    if (!m_codeScannerPage) {
        m_services.notify();
        done();
        return;
    }
    const QPointer<QObject> field(context);
    // A null QPointer alone cannot tell a field that was destroyed from one never given.
    // Remembering the difference lets a call without context still receive its code.
    const bool guarded = context != nullptr;
    m_codeScannerPage(
        context, Completion<QVariant>(&m_owner, [this, setText, field, guarded,
                                                 done](const QVariant &result) {
            const QString text = result.isValid() ? result.toString() : QString();
            qCDebug(lcScannerLink).noquote() << "scan start provider " + text;
            // The code is handed over only if the field still exists, because setText may write
            // into it.
            if (text != QLatin1String("-1") && !text.isEmpty() && setText && (!guarded || field)) {
                setText(text);
                m_services.notify();
            }
            // Runs for a cancelled scan as well, before the completion.
            m_services.notify();
            done();
        }));
}

}  // namespace business
