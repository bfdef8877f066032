/*
 * Turns packet text into SocketIoPacket values and back. Decoding moves one position through the
 * text in a fixed order: type digit, attachment count, namespace, id, JSON payload. Encoding
 * writes the same order, so a change to one side needs the same change on the other. The builder
 * functions at the end fill in packets ready for encoding. Malformed text yields nullopt.
 */
#include "core/realtime/SocketIoPacket.h"

#include <limits>

#include "models/rules/Json.h"

using nlohmann::ordered_json;

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a run of digits at pos into value; false on overflow or when there is none.
bool readNumber(std::string_view text, std::size_t &pos, std::int64_t &value) {
    const std::size_t start = pos;
    value = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        const int digit = text[pos] - '0';
        // Tested before multiplying, because signed overflow is undefined. With digit 7 the limit
        // is (max - 7) / 10, the largest value for which value * 10 + 7 still fits.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
        ++pos;
    }
    return pos > start;
}

bool payloadFits(SocketIoPacket::Type type, const std::optional<ordered_json> &data) {
    using Type = SocketIoPacket::Type;
    switch (type) {
        case Type::Connect:
            return !data || data->is_object();
        case Type::Disconnect:
            return !data;
        case Type::Event:
        case Type::BinaryEvent:
            // The emptiness test must come before front(), which is undefined on an empty array.
            // The first element is the event name, so ["chat",1] fits and [1] does not.
            return data && data->is_array() && !data->empty() && data->front().is_string();
        case Type::Ack:
        case Type::BinaryAck:
            return data && data->is_array();
        case Type::ConnectError:
            return data && (data->is_object() || data->is_string());
    }
    return false;
}

// Arguments as a list: a list stays as it is, anything else is the one argument.
ordered_json asArgs(const ordered_json &args) {
    // A null is wrapped too, giving [null], while an empty list stays empty and means no
    // arguments.
    return args.is_array() ? args : ordered_json::array({args});
}

}  // namespace

std::optional<SocketIoPacket> SocketIoPacket::decode(std::string_view text) {
    if (text.empty() || text[0] < '0' || text[0] > '6') {
        return std::nullopt;
    }
    SocketIoPacket packet;
    packet.type = static_cast<Type>(text[0] - '0');
    std::size_t pos = 1;

    if (packet.type == Type::BinaryEvent || packet.type == Type::BinaryAck) {
        std::int64_t count = 0;
        // The count is read as 64 bits and compared with the int maximum, so the cast below cannot
        // change it. In "51-[...]" the count is 1 and the dash ends it.
        if (!readNumber(text, pos, count) || pos >= text.size() || text[pos] != '-' ||
            count > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
        packet.attachments = static_cast<int>(count);
        ++pos;
    }

    if (pos < text.size() && text[pos] == '/') {
        const std::size_t comma = text.find(',', pos);
        // Without a comma the namespace takes the rest of the text, leaving neither id nor
        // payload.
        if (comma == std::string_view::npos) {
            packet.nsp = std::string(text.substr(pos));
            pos = text.size();
        } else {
            packet.nsp = std::string(text.substr(pos, comma - pos));
            pos = comma + 1;
        }
    }

    // The digit check makes the id optional, so readNumber can fail here only on overflow. In
    // "213[\"chat\"]" the type is 2 and the id 13.
    if (pos < text.size() && isDigit(text[pos])) {
        std::int64_t id = 0;
        if (!readNumber(text, pos, id)) {
            return std::nullopt;
        }
        packet.id = id;
    }

    if (pos < text.size()) {
        auto payload = rules::decode(text.substr(pos));
        if (!payload) {
            return std::nullopt;
        }
        packet.data = std::move(*payload);
    }

    // Runs even when no payload was read, so a bare "2" is refused: an event needs its name.
    if (!payloadFits(packet.type, packet.data)) {
        return std::nullopt;
    }
    return packet;
}

std::string SocketIoPacket::encode() const {
    std::string text(1, static_cast<char>('0' + static_cast<int>(type)));
    if (type == Type::BinaryEvent || type == Type::BinaryAck) {
        text += std::to_string(attachments);
        text += '-';
    }
    // The root namespace is left out; any other needs the comma, which decode looks for as its
    // end.
    if (!nsp.empty() && nsp != "/") {
        text += nsp;
        text += ',';
    }
    if (id) {
        text += std::to_string(*id);
    }
    if (data) {
        // Replacing broken UTF-8 keeps a bad text from a caller from throwing here.
        text += data->dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    }
    return text;
}

SocketIoPacket SocketIoPacket::connect(std::optional<ordered_json> auth) {
    SocketIoPacket packet;
    packet.type = Type::Connect;
    packet.data = std::move(auth);
    return packet;
}

SocketIoPacket SocketIoPacket::disconnect() {
    SocketIoPacket packet;
    packet.type = Type::Disconnect;
    return packet;
}

SocketIoPacket SocketIoPacket::event(const std::string &name, const ordered_json &args,
                                     std::optional<std::int64_t> id) {
    SocketIoPacket packet;
    packet.type = Type::Event;
    packet.id = id;
    ordered_json list = ordered_json::array({name});
    // Arguments are appended one by one after the name: for "move", [1,2] gives ["move",1,2], but
    // [[1,2]] gives ["move",[1,2]].
    for (const auto &arg : asArgs(args)) {
        list.push_back(arg);
    }
    packet.data = std::move(list);
    return packet;
}

SocketIoPacket SocketIoPacket::ack(std::int64_t id, const ordered_json &args) {
    SocketIoPacket packet;
    packet.type = Type::Ack;
    packet.id = id;
    // A single value 7 becomes [7], since payloadFits accepts only arrays for acks.
    packet.data = asArgs(args);
    return packet;
}
