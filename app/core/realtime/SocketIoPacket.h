#pragma once

#include "models/rules/JsonInstances.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One packet of the realtime protocol as it rides inside a transport message:
//   <type>[<attachments>-][<namespace>,][<ack id>][<JSON payload>]
// The default namespace "/" is left out of the text.
struct SocketIoPacket {
    enum class Type {
        Connect = 0,
        Disconnect = 1,
        Event = 2,
        Ack = 3,
        ConnectError = 4,
        BinaryEvent = 5,
        BinaryAck = 6,
    };

    Type type = Type::Event;
    std::string nsp = "/";
    std::optional<std::int64_t> id;
    std::optional<nlohmann::ordered_json> data;
    int attachments = 0;  // binary kinds only

    // Empty when the text is not a well-formed packet: an unknown type, a broken
    // payload, or a payload of the wrong kind for the type (an event must be a list
    // starting with its name, an ack a list, a connect an object or nothing).
    static std::optional<SocketIoPacket> decode(std::string_view text);
    std::string encode() const;

    static SocketIoPacket connect(std::optional<nlohmann::ordered_json> auth);
    static SocketIoPacket disconnect();
    static SocketIoPacket event(const std::string &name, const nlohmann::ordered_json &args,
                                std::optional<std::int64_t> id = std::nullopt);
    static SocketIoPacket ack(std::int64_t id, const nlohmann::ordered_json &args);
};
