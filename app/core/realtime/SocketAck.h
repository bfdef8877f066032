#pragma once

#include "models/rules/JsonInstances.h"

#include <functional>
#include <memory>

// Handed to a listener with every event; answers the server when it asked for an
// acknowledgement of that event.
class SocketAck {
public:
    SocketAck() = default;

    // Whether the server asked for an answer.
    bool wanted() const { return m_state != nullptr; }

    // Sends the answer, with the arguments read as by SocketIoClient::emitEvent. Only
    // the first call sends; a call after the connection that carried the event was
    // lost does nothing (the server no longer waits for it).
    void operator()(const nlohmann::ordered_json &args = nlohmann::ordered_json::array()) const;

private:
    friend class SocketIoClient;
    struct State {
        std::function<void(const nlohmann::ordered_json &)> send;
        bool sent = false;
    };
    explicit SocketAck(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
};

// The server's answer to one of our emits.
struct SocketAckReply {
    // False when no answer can come any more: the connection that carried the emit
    // was lost, the client was disconnected, or the emit was refused.
    bool ok = false;
    nlohmann::ordered_json args = nlohmann::ordered_json::array();
};
