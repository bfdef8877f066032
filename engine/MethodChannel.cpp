/*
 * Turns method calls and their answers into JSON bytes and back over a BinaryMessenger.
 * invokeMethod sends an object with "method" and "args"; the handler installed on the receiving
 * side decodes it and gets a MethodResult, whose single reply travels back through decodeResponse
 * to the caller's callback. A reply has three forms: an object with "ok", an object with "error",
 * or no bytes at all for a method nobody implements. The encoding and decoding halves must change
 * together.
 */
#include "engine/MethodChannel.h"

#include <QDebug>

namespace engine {

namespace {

// Compact, one-line JSON. The replace handler puts U+FFFD in place of invalid UTF-8, where the
// default would throw.
QByteArray toBytes(const Json &json) {
    return QByteArray::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

MethodResult::MethodResult(BinaryMessenger::Reply reply)
    : m_state(std::make_shared<State>(State{std::move(reply), false})) {}

void MethodResult::answer(const QByteArray &bytes) const {
    if (m_state->answered) {
        return;
    }
    // Marked before the reply runs, so a second answer made from inside the reply is ignored too.
    m_state->answered = true;
    if (m_state->reply) {
        m_state->reply(bytes);
    }
}

void MethodResult::success(const Json &value) const {
    answer(toBytes(Json{{"ok", value}}));
}

void MethodResult::error(const QString &code, const QString &message, const Json &details) const {
    answer(toBytes(Json{{"error",
                         {{"code", code.toStdString()},
                          {"message", message.toStdString()},
                          {"details", details}}}}));
}

void MethodResult::notImplemented() const {
    // Empty bytes cannot be mistaken for a result: even a null success is encoded as {"ok":null}.
    answer(QByteArray());
}

bool MethodResult::answered() const {
    return m_state->answered;
}

MethodChannel::MethodChannel(BinaryMessenger *messenger, QString name, BinaryMessenger::Side side)
    : m_messenger(messenger), m_name(std::move(name)), m_side(side) {}

QByteArray MethodChannel::encodeCall(const MethodCall &call) {
    return toBytes(Json{{"method", call.method.toStdString()}, {"args", call.arguments}});
}

bool MethodChannel::decodeCall(const QByteArray &bytes, MethodCall &call) {
    // With exceptions off, malformed input gives a discarded value, which fails the is_object test
    // below. On false, call is left untouched.
    const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!json.is_object() || !json.contains("method") || !json["method"].is_string()) {
        return false;
    }
    call.method = QString::fromStdString(json["method"].get<std::string>());
    call.arguments = json.contains("args") ? json["args"] : Json();
    return true;
}

MethodResponse MethodChannel::decodeResponse(const QByteArray &bytes) {
    MethodResponse response;
    if (bytes.isEmpty()) {
        return response;
    }
    const Json json = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    // The key's presence decides, not its value, so {"ok":null} is a success with a null value.
    if (json.is_object() && json.contains("ok")) {
        response.kind = MethodResponse::Kind::Success;
        response.value = json["ok"];
        return response;
    }
    response.kind = MethodResponse::Kind::Error;
    if (json.is_object() && json.contains("error") && json["error"].is_object()) {
        const Json &error = json["error"];
        response.errorCode = QString::fromStdString(error.value("code", std::string()));
        response.errorMessage = QString::fromStdString(error.value("message", std::string()));
        response.value = error.contains("details") ? error["details"] : Json();
    } else {
        // Bytes that are neither form still reach the caller, as an error with a code made up on
        // this side.
        response.errorCode = QStringLiteral("bad_reply");
        response.errorMessage = QStringLiteral("The reply could not be decoded");
    }
    return response;
}

void MethodChannel::invokeMethod(const QString &method, const Json &arguments,
                                 Callback callback) const {
    m_messenger->send(m_side, m_name, encodeCall({method, arguments}),
                      [callback = std::move(callback)](const QByteArray &reply) {
                          if (callback) {
                              callback(decodeResponse(reply));
                          }
                      });
}

void MethodChannel::setMethodCallHandler(Handler handler) const {
    if (!handler) {
        m_messenger->setMessageHandler(m_side, m_name, {});
        return;
    }
    // The handler captures a copy of the name and not this, so it does not depend on the channel
    // object staying alive.
    const QString name = m_name;
    m_messenger->setMessageHandler(
        m_side, m_name,
        [handler = std::move(handler), name](const QByteArray &message,
                                             BinaryMessenger::Reply reply) {
            // Built before decoding, so that an undecodable call is answered as well and its
            // caller is not left waiting.
            MethodResult result(std::move(reply));
            MethodCall call;
            if (!decodeCall(message, call)) {
                qWarning().noquote() << "channel" << name << "received an undecodable call";
                result.error(QStringLiteral("bad_call"), QStringLiteral("Undecodable call"));
                return;
            }
            handler(call, result);
        });
}

}  // namespace engine
