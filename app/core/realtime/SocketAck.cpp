/*
 * Marks the shared state as sent before calling send, so a second call, also through a copy, does
 * nothing.
 */
#include "core/realtime/SocketAck.h"

void SocketAck::operator()(const nlohmann::ordered_json &args) const {
    if (!m_state || m_state->sent) {
        return;
    }
    m_state->sent = true;
    if (m_state->send) {
        m_state->send(args);
    }
}
