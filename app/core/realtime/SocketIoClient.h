#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include "models/rules/JsonInstances.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/Completion.h"
#include "core/realtime/ReconnectBackoff.h"
#include "core/realtime/SocketAck.h"
#include "core/realtime/SocketIoOptions.h"
#include "core/realtime/SocketTransport.h"

// The realtime connection: one websocket to the server's "/socket.io/" path (an http
// origin is reached over ws, https over wss), joined to the default namespace.
//
// Listeners are kept per event name. Besides the server's events there are three of
// the connection itself:
//   "connect"        joined (again); no arguments
//   "disconnect"     a joined connection ended; [reason]: "io client disconnect",
//                    "io server disconnect", "transport close", "transport error",
//                    "ping timeout"
//   "connect_error"  an attempt failed; [{"message", ...}]: the server's refusal as it
//                    sent it, or "websocket error" (with "description"), "timeout",
//                    "bad handshake"
// After a loss or a failed attempt the client tries again by itself, with growing
// waits and without a limit; it stays down after disconnect(), after the server
// refused it, and after the server sent it away, until connect() is called.
//
// Emits made while not joined are kept and sent, in order, right after the next
// "connect" listeners ran. Every emit with an ack gets exactly one reply, a failed one
// at the latest when the options' ackTimeout has passed.
//
// The websocket lives on a thread of its own, which also takes the frames apart and
// reads their JSON; the frames come over in batches and are handled here in slices of
// a few ms, in order, so that the screens keep drawing while thousands of events come
// in. What arrived before a lost transport is still handled before "disconnect".
//
// Used from the UI thread only, and every listener runs there; nothing blocks but the
// destructor, which waits for the socket thread to end. connect() and disconnect() hide
// QObject's names: call those as QObject::connect / QObject::disconnect. Do not delete
// the client from one of its own listeners (use deleteLater).
class SocketIoClient final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SocketIoClient)
public:
    using Listener = std::function<void(const nlohmann::ordered_json &args, const SocketAck &ack)>;

    // origin: scheme, host and port of the server (a path in it is not used).
    explicit SocketIoClient(const QString &origin, SocketIoOptions options = {},
                            QObject *parent = nullptr);
    ~SocketIoClient() override;

    // Starts connecting now (also when a reconnection wait is pending); nothing when
    // already connecting or connected.
    void connect();
    // Leaves the namespace and closes the websocket; no reconnection until connect().
    // Emits still waiting to be sent are dropped: they belonged to the session that
    // ended. Their acks and those still awaited reply not ok.
    void disconnect();

    bool connected() const { return m_state == State::Connected; }
    // The server's id of the joined session (its "sid"); empty while not joined.
    QString id() const { return m_state == State::Connected ? m_sid : QString(); }
    // Connected, or going to (re)connect by itself.
    bool active() const { return m_active; }
    // The server turned the last attempt away; down until connect().
    bool refused() const { return m_refused; }
    QUrl url() const { return m_url; }

    // Adds a listener; it is skipped and dropped once the context (if any) is gone.
    // Returns an id for off().
    quint64 on(const QString &event, QObject *context, Listener listener);
    quint64 on(const QString &event, Listener listener) {
        return on(event, nullptr, std::move(listener));
    }
    void off(const QString &event);  // every listener of the event
    void off(quint64 listenerId);
    void offAll();  // every listener of every event, other features' included
    int listenerCount(const QString &event) const;

    // args: the list of arguments as a JSON array; any other value is sent as the one
    // argument (so a single list must be wrapped in a list). False, with nothing sent,
    // for the connection's own event names.
    bool emitEvent(const QString &event,
                   const nlohmann::ordered_json &args = nlohmann::ordered_json::array());
    // As emitEvent; done gets the server's answer, or a reply that is not ok (see
    // SocketAckReply), once, unless the context (if any) is gone by then.
    bool emitWithAck(const QString &event, const nlohmann::ordered_json &args, QObject *context,
                     Completion<SocketAckReply> done);

    // The websocket address for a server origin and path.
    static QUrl endpointFor(const QString &origin, const QString &path);
    static bool isReservedEvent(const QString &event);

private:
    enum class State {
        Disconnected,
        Opening,  // websocket handshake, then waiting for the server's open packet
        Joining,  // waiting for the server's answer to joining the namespace
        Connected,
    };
    struct ListenerEntry {
        quint64 id;
        QPointer<QObject> context;
        bool guarded;
        Listener fn;
    };
    struct QueuedEmit {
        std::string event;
        nlohmann::ordered_json args;
        std::optional<std::int64_t> ackId;
    };
    struct PendingAck {
        Completion<SocketAckReply> done;
        bool sent = false;
    };
    using FailedAcks = std::vector<Completion<SocketAckReply>>;

    void openTransport();
    void dropTransport(bool graceful);
    void takeFrames();
    void drainInbox();
    template <class T>
    void disposeOnSocketThread(T garbage);
    bool sliceSpent();
    void loseAfterInbox(const QString &reason, const nlohmann::ordered_json &error);
    void onFrame(const SocketFrame &frame);
    void onOpenPacket(const std::string &data);
    void onMessage(const SocketFrame &frame);
    void onJoined();
    void onRefused(const nlohmann::ordered_json &error);
    void onServerDisconnect();
    void onEvent(const SocketFrame &frame);
    void onAck(const SocketIoPacket &packet);
    void lose(const QString &reason, const nlohmann::ordered_json &error);
    void scheduleReconnect();

    void sendFrame(const std::string &frame);
    void sendPacket(const SocketIoPacket &packet);
    void sendQueued(const QueuedEmit &item);
    void flushQueue();
    bool queueEmit(const QString &event, const nlohmann::ordered_json &args,
                   std::optional<std::int64_t> ackId);
    FailedAcks takeAcks(bool sentOnly);
    static void replyFailed(const FailedAcks &acks);
    void expireAck(std::int64_t id);
    SocketAck makeAck(std::int64_t id);

    void notify(const QString &event, const nlohmann::ordered_json &args,
                const SocketAck &ack = {});
    bool isListening(const QString &event, quint64 id) const;

    QUrl m_url;
    SocketIoOptions m_options;
    ReconnectBackoff m_backoff;
    // The websocket's thread, and the attempt on it now: reached by queued calls (and
    // takeReady, which locks), and forgotten once told to end. Its signals are tied to
    // the attempt's serial, so word still on its way from an ended one is dropped.
    QThread m_socketThread;
    QObject *m_socketSide = nullptr;  // on the socket thread, for what is freed there
    SocketTransport *m_transport = nullptr;
    quint64 m_transportSerial = 0;
    State m_state = State::Disconnected;
    bool m_active = false;
    bool m_refused = false;
    quint64 m_session = 0;  // counts joins; an ack of an older session is not sent
    QString m_sid;

    QTimer m_connectTimer;
    QTimer m_pingTimer;
    QTimer m_reconnectTimer;
    int m_pingWatchMs = 0;

    // Frames received past the current slice, handled by m_drainTimer in later turns; a
    // transport lost meanwhile is reported once they are.
    struct PendingLoss {
        QString reason;
        nlohmann::ordered_json error;
    };
    // Batches are freed on the socket thread, where they were made: a burst's worth of
    // small blocks freed here would hold the UI thread for milliseconds.
    std::deque<std::unique_ptr<SocketFrames>> m_inbox;  // never holds an empty batch
    std::size_t m_inboxAt = 0;                          // the next frame of the front batch
    // Batches dropped while a frame of theirs is being handled, freed once it is done.
    SocketBatches m_retired;
    int m_framesInHand = 0;
    std::optional<PendingLoss> m_pendingLoss;
    QTimer m_drainTimer;
    QElapsedTimer m_sliceClock;
    bool m_sliceOpen = false;

    std::map<QString, std::vector<ListenerEntry>> m_listeners;
    quint64 m_nextListenerId = 1;

    std::deque<QueuedEmit> m_queue;
    std::map<std::int64_t, PendingAck> m_acks;
    std::int64_t m_nextAckId = 0;
};
