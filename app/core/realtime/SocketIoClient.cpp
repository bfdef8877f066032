/*
 * Runs a Socket.IO connection whose websocket lives on its own thread, while state, queue and
 * listeners stay on this object's thread. Frames arrive in batches through takeFrames() and
 * drainInbox(); onFrame() handles the transport level and onMessage() the packets inside, which
 * end at listeners or acknowledgement callbacks. The state goes from Disconnected through Opening
 * and Joining to Connected, and emits made before that wait in m_queue. A broken link goes through
 * lose(), which schedules another attempt; a refusal, a server disconnect or disconnect() ends the
 * attempts until connect() is called.
 */
#include "core/realtime/SocketIoClient.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "core/async/WorkerPriority.h"
#include "core/crypto/LibCrypto.h"
#include "core/realtime/EngineIoPacket.h"
#include "core/realtime/SocketIoPacket.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcSocket, "tandiro.socket")

using nlohmann::ordered_json;

namespace {

// How long received frames may hold the UI thread in one turn of its loop: well inside
// a frame, also on a PC half as fast.
constexpr qint64 kSliceNs = 3'000'000;

// A given source replaces the global generator, which makes the waits predictable; the default
// draws from 0 up to but not including 1.
std::function<double()> randomSource(std::function<double()> given) {
    if (given) {
        return given;
    }
    return [] { return QRandomGenerator::global()->generateDouble(); };
}

// Builds the object listeners get, such as {"message": "websocket error", "description":
// "closed"}. An empty description leaves its key out.
ordered_json errorObject(const QString &message, const QString &description = {}) {
    ordered_json error = {{"message", message.toStdString()}};
    if (!description.isEmpty()) {
        error["description"] = description.toStdString();
    }
    return error;
}

// Carries what is to be freed to the socket thread. A posted event is deleted by the
// thread it is delivered on, unlike a queued call, whose last reference may be the
// sender's.
template <class T>
class DisposalEvent final : public QEvent {
public:
    // A plain QObject does nothing with a User event; all that counts is that deleting the event
    // destroys m_held.
    explicit DisposalEvent(T held) : QEvent(QEvent::User), m_held(std::move(held)) {}

private:
    T m_held;
};

// Timers take an int, so the sum is made in 64 bits and cut: 25000 + 20000 gives 45000, while
// 2147483000 + 1000 gives 2147483647.
int addClamped(std::int64_t a, std::int64_t b) {
    return int(std::min<std::int64_t>(a + b, std::numeric_limits<int>::max()));
}

}  // namespace

// The path is read before options is moved from, and m_backoff reads m_options, so the members
// must be declared in the order m_url, m_options, m_backoff. Constructing starts the socket thread
// but no connection; that waits for connect().
SocketIoClient::SocketIoClient(const QString &origin, SocketIoOptions options, QObject *parent)
    : QObject(parent),
      m_url(endpointFor(origin, options.path)),
      m_options(std::move(options)),
      m_backoff(m_options.reconnectionDelay, m_options.reconnectionDelayMax,
                m_options.randomizationFactor, randomSource(m_options.random)) {
    for (QTimer *timer : {&m_connectTimer, &m_pingTimer, &m_reconnectTimer}) {
        timer->setSingleShot(true);
    }
    QObject::connect(&m_connectTimer, &QTimer::timeout, this,
                     [this] { lose(QStringLiteral("timeout"), errorObject("timeout")); });
    QObject::connect(&m_pingTimer, &QTimer::timeout, this,
                     [this] { lose(QStringLiteral("ping timeout"), errorObject("ping timeout")); });
    // Opens only when a connection is still wanted and none is under way, so a live transport is
    // not replaced.
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (m_active && m_state == State::Disconnected) {
            openTransport();
        }
    });
    m_drainTimer.setSingleShot(true);
    // Zero means as soon as the event loop comes round, which lets input and painting in between
    // two slices.
    m_drainTimer.setInterval(0);
    QObject::connect(&m_drainTimer, &QTimer::timeout, this, &SocketIoClient::drainInbox);
    m_socketThread.setObjectName(QStringLiteral("realtime socket"));
    // Has no parent, since Qt does not move an object with a parent to another thread. It is the
    // receiver for whatever has to run or be freed over there.
    m_socketSide = new QObject;
    m_socketSide->moveToThread(&m_socketThread);
    // Reading frames must not hold a core the UI thread was woken onto to handle them.
    QObject::connect(
        &m_socketThread, &QThread::started, m_socketSide, [] { lowerCurrentThreadPriority(); },
        Qt::DirectConnection);
    // Qt still carries out deferred deletes when a thread finishes, so the object is freed on the
    // thread it lives on.
    QObject::connect(&m_socketThread, &QThread::finished, m_socketSide, &QObject::deleteLater);
    // The socket's TLS set-up made the crypto library's state for this thread; freed as
    // the thread ends, not left to a hook the library may have removed by then.
    QObject::connect(&m_socketThread, &QThread::finished, m_socketSide,
                     &LibCrypto::releaseThreadState, Qt::DirectConnection);
    // Started after the connections above, so the started signal cannot be missed.
    m_socketThread.start();
}

SocketIoClient::~SocketIoClient() {
    if (m_transport) {
        // Cuts the transport's signals first, so nothing more is delivered to a half-destroyed
        // client.
        QObject::disconnect(m_transport, nullptr, this, nullptr);
    }
    disposeOnSocketThread(std::exchange(m_inbox, {}));
    disposeOnSocketThread(std::exchange(m_retired, {}));
    // Every attempt still there, and what waits to be freed, goes as the thread ends.
    m_socketThread.quit();
    // Blocks until the thread is done; destroying a QThread that still runs ends the program.
    m_socketThread.wait();
}

// Hands the garbage over inside an event that Qt owns once posted, so freeing large batches does
// not take time from the UI thread.
template <class T>
void SocketIoClient::disposeOnSocketThread(T garbage) {
    QCoreApplication::postEvent(m_socketSide, new DisposalEvent<T>(std::move(garbage)));
}

// Takes scheme, host and port from origin and replaces the rest. User info is dropped, so it
// cannot end up in the address that is logged. A scheme other than these four, or none, gives an
// empty URL.
QUrl SocketIoClient::endpointFor(const QString &origin, const QString &path) {
    QUrl url(origin.trimmed());
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) {
        url.setScheme(QStringLiteral("ws"));
    } else if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) {
        url.setScheme(QStringLiteral("wss"));
    } else {
        return QUrl();
    }
    url.setUserInfo(QString());
    url.setPath(path);
    url.setQuery(QStringLiteral("EIO=4&transport=websocket"));
    url.setFragment(QString());
    return url;
}

// Serves both directions: such names are refused when emitted and ignored when the server sends
// them. The comparison is case-sensitive.
bool SocketIoClient::isReservedEvent(const QString &event) {
    static const QStringList reserved = {
        QStringLiteral("connect"),     QStringLiteral("connect_error"),
        QStringLiteral("disconnect"),  QStringLiteral("disconnecting"),
        QStringLiteral("newListener"), QStringLiteral("removeListener"),
    };
    return reserved.contains(event);
}

// --- connecting -------------------------------------------------------------------

void SocketIoClient::connect() {
    // Set even when an attempt is already running, so that this attempt is followed by others if
    // it fails.
    m_active = true;
    m_refused = false;
    if (m_state != State::Disconnected) {
        return;
    }
    // An explicit connect() does not sit out the remaining wait; the attempt starts now.
    m_reconnectTimer.stop();
    openTransport();
}

void SocketIoClient::openTransport() {
    m_state = State::Opening;
    auto *transport = new SocketTransport(m_url);
    // Queued signals of an earlier transport can still arrive after a new one was opened. Each
    // handler compares its own number with the current one and so ignores them.
    const quint64 serial = ++m_transportSerial;
    QObject::connect(
        transport, &SocketTransport::ready, this,
        [this, serial] {
            if (serial == m_transportSerial && m_transport) {
                takeFrames();
            }
        },
        Qt::QueuedConnection);
    QObject::connect(
        transport, &SocketTransport::lost, this,
        [this, serial](const QString &reason, const QString &description) {
            if (serial != m_transportSerial || !m_transport) {
                return;
            }
            takeFrames();
            // A listener of those frames may have ended this attempt already.
            if (serial == m_transportSerial && m_transport) {
                loseAfterInbox(reason, errorObject("websocket error", description));
            }
        },
        Qt::QueuedConnection);
    // Frees a transport that is still there when the thread ends, as it has no parent to do it.
    QObject::connect(&m_socketThread, &QThread::finished, transport, &QObject::deleteLater);
    transport->moveToThread(&m_socketThread);
    m_transport = transport;
    // Covers the whole way to Connected, not just the opening of the socket; onJoined() or
    // dropTransport() stops it.
    m_connectTimer.start(std::max(0, m_options.timeout));
    qCDebug(lcSocket) << "connecting to" << m_url.toString(QUrl::RemoveQuery);
    // Queued to the transport's new thread, so the socket is created and used there.
    QMetaObject::invokeMethod(transport, &SocketTransport::open, Qt::QueuedConnection);
}

void SocketIoClient::loseAfterInbox(const QString &reason, const ordered_json &error) {
    // What the transport carried before it went is still the server's word: handled, in
    // its slices, before the loss is.
    if (m_inbox.empty()) {
        lose(reason, error);
    } else if (!m_pendingLoss) {
        // The first loss is kept and later ones are ignored; drainInbox() reports it after the
        // last waiting frame.
        m_pendingLoss = PendingLoss{reason, error};
    }
}

bool SocketIoClient::sliceSpent() {
    if (!m_sliceOpen) {
        // The slice lasts until the loop turns; then the next frame starts a new one.
        m_sliceOpen = true;
        m_sliceClock.start();
        QMetaObject::invokeMethod(
            this, [this] { m_sliceOpen = false; }, Qt::QueuedConnection);
    }
    // The clock is shared by all calls within one slice: if a first batch took 2 ms, the batches
    // after it have 1 ms left together.
    return m_sliceClock.nsecsElapsed() >= kSliceNs;
}

void SocketIoClient::takeFrames() {
    SocketBatches batches = m_transport->takeReady();
    // Behind frames already waiting: their turn comes first.
    const bool waiting = !m_inbox.empty();
    for (auto &batch : batches) {
        // drainInbox() reads a frame from the front batch without checking its size, so null and
        // empty batches must not get in.
        if (batch && !batch->empty()) {
            m_inbox.push_back(std::move(batch));
        }
    }
    // When frames were already waiting, the drain under way or its timer takes the new ones as
    // well.
    if (!waiting && !m_inbox.empty()) {
        drainInbox();
    }
}

// Handles waiting frames in order until the inbox is empty or the slice is used up; in the latter
// case the timer goes on from m_inboxAt.
void SocketIoClient::drainInbox() {
    while (!m_inbox.empty()) {
        if (sliceSpent()) {
            m_drainTimer.start();
            return;
        }
        // A batch done with leaves the inbox before its last frame is handled, and is
        // kept until then: a listener may end the session, which empties the inbox.
        const SocketFrames &batch = *m_inbox.front();
        // The position moves on before the frame is handled. A listener may end the session, which
        // resets it to 0, and an increment afterwards would skip the first frame of the next
        // session.
        const SocketFrame &frame = batch[m_inboxAt++];
        std::unique_ptr<SocketFrames> done;
        if (m_inboxAt == batch.size()) {
            done = std::move(m_inbox.front());
            m_inbox.pop_front();
            m_inboxAt = 0;
        }
        // A counter and not a flag, because a listener may run an event loop of its own and come
        // back in here. While it is above 0, dropTransport() parks batches in m_retired instead of
        // freeing them.
        ++m_framesInHand;
        onFrame(frame);
        --m_framesInHand;
        if (done) {
            disposeOnSocketThread(std::move(done));
        }
        // Only the outermost call frees the parked batches, as an outer frame may still lie in one
        // of them.
        if (m_framesInHand == 0 && !m_retired.empty()) {
            disposeOnSocketThread(std::exchange(m_retired, {}));
        }
    }
    if (m_pendingLoss) {
        // Taken out first, because lose() resets m_pendingLoss on its way and would otherwise
        // clear its own arguments.
        const PendingLoss loss = *std::exchange(m_pendingLoss, std::nullopt);
        lose(loss.reason, loss.error);
    }
}

void SocketIoClient::onFrame(const SocketFrame &frame) {
    const std::optional<EngineIoPacket> &packet = frame.transport;
    if (!packet) {
        qCDebug(lcSocket) << "ignored a malformed frame";
        return;
    }
    switch (packet->type) {
        case EngineIoPacket::Type::Open:
            onOpenPacket(packet->data);
            break;
        case EngineIoPacket::Type::Close:
            lose(QStringLiteral("transport close"), errorObject("websocket error", "closed"));
            break;
        case EngineIoPacket::Type::Ping:
            // Before the open packet there is no watch time yet, so an earlier ping is ignored.
            // Otherwise the pong returns the ping's own data and the watch starts over.
            if (m_state == State::Joining || m_state == State::Connected) {
                sendFrame(EngineIoPacket{EngineIoPacket::Type::Pong, packet->data}.encode());
                m_pingTimer.start(m_pingWatchMs);
            }
            break;
        case EngineIoPacket::Type::Message:
            onMessage(frame);
            break;
        case EngineIoPacket::Type::Pong:
        case EngineIoPacket::Type::Upgrade:
        case EngineIoPacket::Type::Noop:
            break;
    }
}

void SocketIoClient::onOpenPacket(const std::string &data) {
    // A second open packet must not restart the handshake of a running session.
    if (m_state != State::Opening) {
        return;
    }
    // Parsing does not throw; broken text gives a value that is no object, which fails both checks
    // below.
    const ordered_json open = ordered_json::parse(data, nullptr, false);
    const auto positive = [&](const char *key) {
        return open.is_object() && open.contains(key) && open[key].is_number_integer() &&
               open[key].get<std::int64_t>() > 0;
    };
    if (!positive("pingInterval") || !positive("pingTimeout")) {
        lose(QStringLiteral("bad handshake"), errorObject("bad handshake"));
        return;
    }
    // The server pings every interval; one that stays away past interval plus
    // time-out means the link is dead even though the socket looks open.
    m_pingWatchMs = addClamped(open["pingInterval"].get<std::int64_t>(),
                               open["pingTimeout"].get<std::int64_t>());
    // With an interval of 25000 and a time-out of 20000, the link is given up after 45000 ms
    // without a ping.
    m_pingTimer.start(m_pingWatchMs);
    m_state = State::Joining;

    std::optional<ordered_json> auth;
    if (m_options.auth) {
        // Asked for on every attempt, so a reconnection uses the values of that moment. An answer
        // that is not an object is left out and the join goes without it.
        ordered_json value = m_options.auth();
        if (value.is_object()) {
            auth = std::move(value);
        }
    }
    sendPacket(SocketIoPacket::connect(std::move(auth)));
}

void SocketIoClient::onMessage(const SocketFrame &frame) {
    const std::optional<SocketIoPacket> &packet = frame.message;
    if (!packet || packet->nsp != "/") {
        qCDebug(lcSocket) << "ignored a message that is not for the default namespace";
        return;
    }
    using Type = SocketIoPacket::Type;
    // Each type counts only in the state it belongs to: the answer to the join while Joining, the
    // others once Connected. A packet out of turn is dropped without ending the session.
    switch (packet->type) {
        case Type::Connect:
            if (m_state == State::Joining) {
                // Cleared first, so the id of an earlier session does not remain when the server
                // sends none.
                m_sid.clear();
                if (packet->data && packet->data->is_object()) {
                    const auto sid = packet->data->find("sid");
                    if (sid != packet->data->end() && sid->is_string()) {
                        m_sid = QString::fromStdString(sid->get<std::string>());
                    }
                }
                onJoined();
            }
            break;
        case Type::ConnectError:
            if (m_state == State::Joining) {
                onRefused(*packet->data);
            }
            break;
        case Type::Disconnect:
            if (m_state == State::Connected) {
                onServerDisconnect();
            }
            break;
        case Type::Event:
            if (m_state == State::Connected) {
                onEvent(frame);
            }
            break;
        case Type::Ack:
            if (m_state == State::Connected) {
                onAck(*packet);
            }
            break;
        case Type::BinaryEvent:
        case Type::BinaryAck:
            qCDebug(lcSocket) << "ignored a binary packet";
            break;
    }
}

void SocketIoClient::onJoined() {
    m_connectTimer.stop();
    m_state = State::Connected;
    // Acknowledgements handed out in earlier sessions compare this number and from now on send
    // nothing.
    ++m_session;
    // The next loss starts again from the shortest wait.
    m_backoff.reset();
    notify(QStringLiteral("connect"), ordered_json::array());
    // Runs after the connect listeners, whose own emits normally go out at once and so come before
    // those queued earlier. If a listener disconnected, nothing is flushed.
    flushQueue();
}

void SocketIoClient::onRefused(const ordered_json &error) {
    // A refusal is the server's word on this token: trying again with the same one
    // would only be refused again, so wait for connect().
    m_active = false;
    m_refused = true;
    dropTransport(true);
    m_state = State::Disconnected;
    // A refusal that is plain text, such as "no", is wrapped as {"message": "no"}, so listeners
    // get an object either way.
    const ordered_json reported = error.is_object() ? error : ordered_json{{"message", error}};
    notify(QStringLiteral("connect_error"), ordered_json::array({reported}));
}

void SocketIoClient::onServerDisconnect() {
    // A server that ended the session itself is not called again until connect().
    m_active = false;
    dropTransport(true);
    m_state = State::Disconnected;
    // Taken out before the listeners run: one of them may connect and emit again, and its new
    // acknowledgements must not fail with the old ones.
    const FailedAcks failed = takeAcks(true);
    notify(QStringLiteral("disconnect"), ordered_json::array({"io server disconnect"}));
    replyFailed(failed);
}

void SocketIoClient::lose(const QString &reason, const ordered_json &error) {
    // Remembered before it is overwritten, since it decides the event: a session that was up
    // reports disconnect, an attempt that did not get that far reports connect_error.
    const State was = m_state;
    // A loss can be noticed in several ways, such as a timer and the socket; only the first is
    // reported.
    if (was == State::Disconnected) {
        return;
    }
    dropTransport(false);
    m_state = State::Disconnected;
    if (was == State::Connected) {
        const FailedAcks failed = takeAcks(true);
        notify(QStringLiteral("disconnect"), ordered_json::array({reason.toStdString()}));
        replyFailed(failed);
    } else {
        notify(QStringLiteral("connect_error"), ordered_json::array({error}));
    }
    scheduleReconnect();
}

void SocketIoClient::scheduleReconnect() {
    // A listener may have connected or disconnected meanwhile.
    if (m_active && m_state == State::Disconnected && !m_reconnectTimer.isActive()) {
        // Each call counts as an attempt and lengthens the next wait: with a first delay of 1000
        // ms the waits grow to 2000 and 4000, before the random spread and up to the maximum.
        const int wait = m_backoff.next();
        qCDebug(lcSocket) << "reconnecting in" << wait << "ms";
        m_reconnectTimer.start(wait);
    }
}

void SocketIoClient::disconnect() {
    m_active = false;
    m_refused = false;
    m_reconnectTimer.stop();
    m_backoff.reset();
    const State was = m_state;
    if (was == State::Connected) {
        // Queued to the socket thread ahead of the end() call from dropTransport(), so the goodbye
        // is sent before the socket closes.
        sendPacket(SocketIoPacket::disconnect());
    }
    dropTransport(was == State::Connected);
    m_state = State::Disconnected;
    m_queue.clear();
    // Unlike after a loss, emits that were not sent fail too, because the queue was just emptied
    // and nothing would send them later.
    const FailedAcks failed = takeAcks(false);
    if (was == State::Connected) {
        notify(QStringLiteral("disconnect"), ordered_json::array({"io client disconnect"}));
    }
    replyFailed(failed);
}

// The common end of every session or attempt. It stops the timers and gives up inbox and
// transport, while state, queue and acknowledgements are left to the caller.
void SocketIoClient::dropTransport(bool graceful) {
    m_connectTimer.stop();
    m_pingTimer.stop();
    // Frames after the end of a session are not handled, as if never read.
    m_drainTimer.stop();
    if (!m_inbox.empty()) {
        // The frame a listener is handling now may be in one of them.
        std::move(m_inbox.begin(), m_inbox.end(), std::back_inserter(m_retired));
        m_inbox.clear();
        // With no frame in hand nothing refers to these batches, so they can go at once; otherwise
        // drainInbox() frees them later.
        if (m_framesInHand == 0) {
            disposeOnSocketThread(std::exchange(m_retired, {}));
        }
    }
    m_inboxAt = 0;
    m_pendingLoss.reset();
    // Set to null first, which turns sendFrame() and the queued signal handlers into no-ops from
    // here on.
    SocketTransport *transport = std::exchange(m_transport, nullptr);
    if (!transport) {
        return;
    }
    // Cuts only the signals towards this client; the link from the thread's end to the transport's
    // deletion stays.
    QObject::disconnect(transport, nullptr, this, nullptr);
    // After what was sent before it, on the socket's thread; it deletes itself there.
    QMetaObject::invokeMethod(
        transport, [transport, graceful] { transport->end(graceful); }, Qt::QueuedConnection);
}

// --- sending ----------------------------------------------------------------------

void SocketIoClient::sendFrame(const std::string &frame) {
    // Without a transport the frame is dropped silently; holding emits back until there is one is
    // the work of queueEmit().
    if (m_transport) {
        // The transport is also the context of the call, so Qt discards the call if the transport
        // is deleted before its turn.
        QMetaObject::invokeMethod(
            m_transport,
            [transport = m_transport, text = QString::fromStdString(frame)] {
                transport->send(text);
            },
            Qt::QueuedConnection);
    }
}

void SocketIoClient::sendPacket(const SocketIoPacket &packet) {
    // Two layers of type digits: a packet encoded as "0" leaves as the frame "40", where 4 stands
    // for Message.
    sendFrame(EngineIoPacket{EngineIoPacket::Type::Message, packet.encode()}.encode());
}

void SocketIoClient::sendQueued(const QueuedEmit &item) {
    sendPacket(SocketIoPacket::event(item.event, item.args, item.ackId));
    if (item.ackId) {
        if (auto it = m_acks.find(*item.ackId); it != m_acks.end()) {
            // From now on the server may answer this id, and a lost connection fails it; onAck()
            // and takeAcks() both go by this mark.
            it->second.sent = true;
        }
    }
}

void SocketIoClient::flushQueue() {
    // The state is checked again before each item, so sending stops when the session ends.
    while (m_state == State::Connected && !m_queue.empty()) {
        const QueuedEmit item = std::move(m_queue.front());
        m_queue.pop_front();
        sendQueued(item);
    }
}

// True means accepted, not delivered: the emit may wait in the queue for the next connection, and
// disconnect() discards it there.
bool SocketIoClient::queueEmit(const QString &event, const ordered_json &args,
                               std::optional<std::int64_t> ackId) {
    QueuedEmit item{event.toStdString(), args, ackId};
    // A transport already gone but not yet reported lost takes nothing more.
    if (m_state == State::Connected && !m_pendingLoss) {
        sendQueued(item);
    } else {
        m_queue.push_back(std::move(item));
    }
    return true;
}

bool SocketIoClient::emitEvent(const QString &event, const ordered_json &args) {
    if (isReservedEvent(event)) {
        qCWarning(lcSocket) << "refused to emit the connection's own event" << event;
        return false;
    }
    return queueEmit(event, args, std::nullopt);
}

bool SocketIoClient::emitWithAck(const QString &event, const ordered_json &args, QObject *context,
                                 Completion<SocketAckReply> done) {
    Completion<SocketAckReply> completion(context, std::move(done));
    if (isReservedEvent(event)) {
        qCWarning(lcSocket) << "refused to emit the connection's own event" << event;
        // Queued, so the failure is reported after this call has returned false and not from
        // within it.
        QMetaObject::invokeMethod(
            this, [completion] { completion(SocketAckReply{}); }, Qt::QueuedConnection);
        return false;
    }
    // The count goes on across reconnections, so a late answer cannot be taken for that of a newer
    // emit.
    const std::int64_t id = m_nextAckId++;
    // Entered before the emit goes out, because sendQueued() looks the entry up to mark it as
    // sent.
    m_acks.emplace(id, PendingAck{std::move(completion), false});
    // Zero or less turns the limit off. The time also runs while the emit waits in the queue.
    if (m_options.ackTimeout > 0) {
        // A server that stays connected but never answers must not hold the caller.
        QTimer::singleShot(m_options.ackTimeout, this, [this, id] { expireAck(id); });
    }
    return queueEmit(event, args, id);
}

void SocketIoClient::expireAck(std::int64_t id) {
    const auto it = m_acks.find(id);
    // The timer is not cancelled by an answer, so finding no entry is the usual case.
    if (it == m_acks.end()) {
        return;
    }
    qCDebug(lcSocket) << "acknowledgement" << id << "timed out";
    // Taken out and erased before it is called, since the callback may emit or disconnect and so
    // change m_acks.
    const Completion<SocketAckReply> done = std::move(it->second.done);
    m_acks.erase(it);
    // Not sent yet: it goes no more, its caller has been told it failed.
    const auto queued = std::find_if(m_queue.begin(), m_queue.end(),
                                     [id](const QueuedEmit &item) { return item.ackId == id; });
    if (queued != m_queue.end()) {
        m_queue.erase(queued);
    }
    done(SocketAckReply{});
}

// Removes and returns the callbacks to be failed. With 4 sent and 5 still queued, sentOnly takes 4
// and leaves 5, which goes out with the next session.
SocketIoClient::FailedAcks SocketIoClient::takeAcks(bool sentOnly) {
    FailedAcks failed;
    for (auto it = m_acks.begin(); it != m_acks.end();) {
        if (!sentOnly || it->second.sent) {
            failed.push_back(std::move(it->second.done));
            it = m_acks.erase(it);
        } else {
            ++it;
        }
    }
    return failed;
}

void SocketIoClient::replyFailed(const FailedAcks &acks) {
    // Works on a list already separated from m_acks, so a callback may emit again. The default
    // reply carries ok = false and no arguments.
    for (const auto &done : acks) {
        done(SocketAckReply{});
    }
}

// --- receiving --------------------------------------------------------------------

void SocketIoClient::onEvent(const SocketFrame &frame) {
    if (isReservedEvent(frame.event)) {
        // The server cannot stand in for the connection's own events.
        qCDebug(lcSocket) << "ignored a server event named" << frame.event;
        return;
    }
    const std::optional<std::int64_t> &id = frame.message->id;
    // Without an id the listener gets an empty acknowledgement: wanted() is false and calling it
    // does nothing.
    notify(frame.event, frame.args, id ? makeAck(*id) : SocketAck());
}

void SocketIoClient::onAck(const SocketIoPacket &packet) {
    if (!packet.id) {
        return;
    }
    const auto it = m_acks.find(*packet.id);
    // Ignores an id that is unknown, has timed out or was already answered, and an answer to an
    // emit that has not gone out.
    if (it == m_acks.end() || !it->second.sent) {
        return;
    }
    const Completion<SocketAckReply> done = std::move(it->second.done);
    m_acks.erase(it);
    done(SocketAckReply{true, *packet.data});
}

// The listener may keep the result for long, so it holds no plain pointer to the client. It sends
// only while the client exists and the session that carried the event is still the current one.
SocketAck SocketIoClient::makeAck(std::int64_t id) {
    auto state = std::make_shared<SocketAck::State>();
    QPointer<SocketIoClient> self(this);
    const quint64 session = m_session;
    state->send = [self, session, id](const ordered_json &args) {
        if (self && self->m_state == State::Connected && self->m_session == session) {
            self->sendPacket(SocketIoPacket::ack(id, args));
        }
    };
    return SocketAck(std::move(state));
}

// --- listeners --------------------------------------------------------------------

quint64 SocketIoClient::on(const QString &event, QObject *context, Listener listener) {
    const quint64 id = m_nextListenerId++;
    // Whether a context was given is stored apart, because a null QPointer alone does not tell
    // "none given" from "deleted since".
    m_listeners[event].push_back(
        ListenerEntry{id, QPointer<QObject>(context), context != nullptr, std::move(listener)});
    return id;
}

void SocketIoClient::off(const QString &event) {
    m_listeners.erase(event);
}

// Listeners whose context is gone are still counted until the next notify() for this event removes
// them.
int SocketIoClient::listenerCount(const QString &event) const {
    const auto it = m_listeners.find(event);
    return it == m_listeners.end() ? 0 : int(it->second.size());
}

void SocketIoClient::offAll() {
    m_listeners.clear();
}

void SocketIoClient::off(quint64 listenerId) {
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        auto &list = it->second;
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const ListenerEntry &e) { return e.id == listenerId; });
        if (found != list.end()) {
            // Ids are unique, so the search ends here. An event left without listeners loses its
            // map entry as well, and returning right away avoids using the iterator that erase()
            // made invalid.
            list.erase(found);
            if (list.empty()) {
                m_listeners.erase(it);
            }
            return;
        }
    }
}

bool SocketIoClient::isListening(const QString &event, quint64 id) const {
    const auto it = m_listeners.find(event);
    return it != m_listeners.end() &&
           std::any_of(it->second.begin(), it->second.end(),
                       [&](const ListenerEntry &e) { return e.id == id; });
}

void SocketIoClient::notify(const QString &event, const ordered_json &args, const SocketAck &ack) {
    const auto it = m_listeners.find(event);
    if (it == m_listeners.end()) {
        return;
    }
    // Listeners may add or remove listeners, emit, connect or disconnect.
    const std::vector<ListenerEntry> snapshot = it->second;
    for (const ListenerEntry &entry : snapshot) {
        // A listener removed earlier in this round is not called any more, while one added during
        // it waits for the next event.
        if (!isListening(event, entry.id)) {
            continue;
        }
        // The context was deleted, so the callback may refer to dead objects; its entry is removed
        // instead of called.
        if (entry.guarded && !entry.context) {
            off(entry.id);
            continue;
        }
        // Called from the copy, so a listener that removes itself does not destroy the function
        // that is running.
        entry.fn(args, ack);
    }
}
