#pragma once

#include <optional>
#include <string>
#include <string_view>

// One packet of the websocket transport under the realtime connection: a type digit
// followed by its text. Each websocket text frame carries exactly one packet.
struct EngineIoPacket {
    enum class Type { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

    Type type = Type::Noop;
    std::string data;

    // Empty when the frame does not start with a known type digit.
    static std::optional<EngineIoPacket> decode(std::string_view frame);
    std::string encode() const;
};
