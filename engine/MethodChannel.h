#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/BinaryMessenger.h"
#include "engine/ChannelsExport.h"

namespace engine {

using Json = nlohmann::ordered_json;

struct MethodCall {
    QString method;
    Json arguments;  // null when the caller sent none
};

// The answer to one method call, as the caller sees it.
struct MethodResponse {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    Json value;  // the result on success, the details on error
    QString errorCode;
    QString errorMessage;

    bool ok() const { return kind == Kind::Success; }
};

// Handed to a method-call handler; answers the call once. Copies share the call,
// so the handler may keep one and answer later. Answers after the first are ignored.
class TANDIRO_CHANNELS_EXPORT MethodResult {
public:
    explicit MethodResult(BinaryMessenger::Reply reply);
    void success(const Json &value = nullptr) const;
    void error(const QString &code, const QString &message = {},
               const Json &details = nullptr) const;
    void notImplemented() const;
    bool answered() const;

private:
    struct State {
        BinaryMessenger::Reply reply;
        bool answered = false;
    };
    void answer(const QByteArray &bytes) const;
    std::shared_ptr<State> m_state;
};

// A named channel carrying method calls with JSON arguments and asynchronous replies.
// Each side of the engine makes its own channel object under the same name.
class TANDIRO_CHANNELS_EXPORT MethodChannel {
public:
    using Handler = std::function<void(const MethodCall &, MethodResult)>;
    using Callback = std::function<void(const MethodResponse &)>;

    MethodChannel(BinaryMessenger *messenger, QString name, BinaryMessenger::Side side);

    const QString &name() const { return m_name; }
    void invokeMethod(const QString &method, const Json &arguments = nullptr,
                      Callback callback = {}) const;
    // A null handler stops answering on this side.
    void setMethodCallHandler(Handler handler) const;

    static QByteArray encodeCall(const MethodCall &call);
    static bool decodeCall(const QByteArray &bytes, MethodCall &call);
    static MethodResponse decodeResponse(const QByteArray &bytes);

private:
    BinaryMessenger *m_messenger;
    QString m_name;
    BinaryMessenger::Side m_side;
};

}  // namespace engine
