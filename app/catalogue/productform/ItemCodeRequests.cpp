/*
 * Sends the two item-code questions over the shared socket and turns each acknowledgement into a
 * result for the caller. A check races its answer against a single-shot timer, and one shared flag
 * lets only the first of them report. A generate has no timer and reports the reply alone. When
 * the socket refuses an emit, both report it through the event loop rather than from inside the
 * call.
 */
#include "catalogue/productform/ItemCodeRequests.h"

#include <QPointer>
#include <QTimer>

#include <memory>

#include "catalogue/productform/ProductFormText.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"

namespace ItemCodeRequests {

namespace {

using Json = nlohmann::ordered_json;

// In milliseconds. The check limit is read when a check starts its timer, so a new value leaves
// running checks as they are.
int g_checkTimeoutMs = 8000;
int g_generateFallbackMs = 8000;

// The first argument of an acknowledgement when it is an object.
const Json *ackObject(const SocketAckReply &reply) {
    // The returned pointer looks into the reply, so it must not be kept after the acknowledgement
    // callback ends.
    if (reply.ok && reply.args.is_array() && !reply.args.empty() &&
        reply.args.front().is_object()) {
        return &reply.args.front();
    }
    return nullptr;
}

}  // namespace

int checkTimeoutMs() {
    return g_checkTimeoutMs;
}
void setCheckTimeoutMs(int ms) {
    g_checkTimeoutMs = ms;
}
int generateFallbackMs() {
    return g_generateFallbackMs;
}
void setGenerateFallbackMs(int ms) {
    g_generateFallbackMs = ms;
}

void check(const QString &code, const std::optional<QString> &stockId, QObject *context,
           Completion<CheckOutcome> fn) {
    const Completion<CheckOutcome> done(context, std::move(fn));
    Json payload{{"sku", code.toStdString()}};
    if (stockId) {
        payload["stock_id"] = stockId->toStdString();
    }
    // The first of the answer and the limit decides.
    auto settled = std::make_shared<bool>(false);
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, settled, done] {
        timer->deleteLater();
        if (!*settled) {
            *settled = true;
            done(CheckOutcome::timedOut);
        }
    });
    const bool sent = SocketManager::instance().socket()->emitWithAck(
        QStringLiteral("sku:check"), Json::array({payload}), context,
        [settled, done, timer = QPointer<QTimer>(timer)](const SocketAckReply &reply) {
            // An answer that comes after the limit stops here, before it can touch the timer or
            // report a second outcome.
            if (*settled) {
                return;
            }
            *settled = true;
            if (timer) {
                timer->stop();
                timer->deleteLater();
            }
            if (!reply.ok) {
                done(CheckOutcome::notSent);
                return;
            }
            const Json *answer = ackObject(reply);
            // Only a JSON true under "available" means free: a missing field, 1 or "true" all end
            // as taken. The type is tested first because get<bool> throws on other types.
            bool free = false;
            if (answer != nullptr) {
                const auto available = answer->find("available");
                free =
                    available != answer->end() && available->is_boolean() && available->get<bool>();
            }
            done(free ? CheckOutcome::free : CheckOutcome::taken);
        });
    if (!sent) {
        *settled = true;
        timer->deleteLater();
        QTimer::singleShot(0, context, [done] { done(CheckOutcome::notSent); });
        return;
    }
    // The limit starts only once the emit was accepted, so a refused one can't also time out.
    timer->start(g_checkTimeoutMs);
}

void generate(QObject *context, Completion<GenerateAnswer> fn) {
    const Completion<GenerateAnswer> done(context, std::move(fn));
    const bool sent = SocketManager::instance().socket()->emitWithAck(
        QStringLiteral("sku:generate"), Json::array({Json::object()}), context,
        [done](const SocketAckReply &reply) {
            // answered follows the reply alone: a reply with status false still counts as
            // answered, with an empty code.
            GenerateAnswer answer{reply.ok, {}};
            if (const Json *object = ackObject(reply)) {
                const auto status = object->find("status");
                const auto sku = object->find("sku");
                if (status != object->end() && status->is_boolean() && status->get<bool>() &&
                    sku != object->end()) {
                    answer.code = productform::cleanBarcode(*sku);
                }
            }
            done(answer);
        });
    if (!sent) {
        QTimer::singleShot(0, context, [done] { done(GenerateAnswer{}); });
    }
}

}  // namespace ItemCodeRequests
