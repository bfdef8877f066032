#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

#include "core/realtime/EngineIoPacket.h"
#include "core/realtime/SocketIoPacket.h"

class QWebSocket;

// One websocket frame taken apart: the transport packet, and for a message the packet
// inside it. Empty parts are what did not decode.
struct SocketFrame {
    std::optional<EngineIoPacket> transport;  // a message's text is left out once read
    std::optional<SocketIoPacket> message;    // messages only; an event's list moves below
    // An event's name and its arguments (the list after the name).
    QString event;
    nlohmann::ordered_json args;

    static SocketFrame decode(const QString &frame);
};
using SocketFrames = std::vector<SocketFrame>;
using SocketBatches = std::vector<std::unique_ptr<SocketFrames>>;

// One websocket attempt, living on the realtime connection's own thread so that taking
// frames apart and reading their JSON never holds the UI thread. The frames of one read
// wait as a batch for takeReady(), and ready() says that there are some; the loss of
// the transport is reported once, after the ready() of every batch read before it.
//
// Made on the client's thread and moved to the socket thread before open(); from then
// on every call but takeReady() reaches it as a queued call on that thread. It deletes
// itself after end(), and when the thread finishes.
class SocketTransport final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SocketTransport)
public:
    explicit SocketTransport(QUrl url);
    ~SocketTransport() override;

    void open();
    void send(const QString &frame);
    // Nothing more is reported. graceful: a close handshake, cut off after a second if
    // the server does not close; otherwise aborted at once.
    void end(bool graceful);

    // From any thread until end() is called: the batches read so far, oldest first.
    SocketBatches takeReady();

Q_SIGNALS:
    void ready();
    // reason: "transport close" or "transport error"; description: the socket's words.
    void lost(const QString &reason, const QString &description);

private:
    void take(const QString &frame);
    void flush();
    void report(const QString &reason, const QString &description);

    QUrl m_url;
    QWebSocket *m_ws = nullptr;
    SocketFrames m_batch;
    bool m_flushPosted = false;
    QMutex m_readyLock;
    SocketBatches m_ready;
    bool m_ended = false;
};
