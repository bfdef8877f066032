/*
 * Translates between a websocket text frame and a packet: "4abc" decodes to a Message with data
 * "abc", and encode() gives "4abc" again.
 */
#include "core/realtime/EngineIoPacket.h"

std::optional<EngineIoPacket> EngineIoPacket::decode(std::string_view frame) {
    if (frame.empty() || frame[0] < '0' || frame[0] > '6') {
        return std::nullopt;
    }
    EngineIoPacket packet;
    packet.type = static_cast<Type>(frame[0] - '0');
    packet.data = std::string(frame.substr(1));
    return packet;
}

std::string EngineIoPacket::encode() const {
    std::string frame(1, static_cast<char>('0' + static_cast<int>(type)));
    frame += data;
    return frame;
}
