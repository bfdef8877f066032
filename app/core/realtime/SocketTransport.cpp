#include "core/realtime/SocketTransport.h"

#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <iterator>
#include <utility>

namespace {

// A server that closes no faster than this after our goodbye is cut off.
constexpr int kGracefulCloseMs = 1000;

}  // namespace

SocketFrame SocketFrame::decode(const QString &frame) {
    SocketFrame taken;
    taken.transport = EngineIoPacket::decode(frame.toStdString());
    if (taken.transport && taken.transport->type == EngineIoPacket::Type::Message) {
        taken.message = SocketIoPacket::decode(taken.transport->data);
        // Read: held no longer while the frame waits its turn.
        std::string().swap(taken.transport->data);
    }
    if (taken.message && taken.message->type == SocketIoPacket::Type::Event) {
        // The packet reader lets an event through only as a list led by its name.
        std::optional<nlohmann::ordered_json> &list = taken.message->data;
        if (list && list->is_array() && !list->empty() && list->front().is_string()) {
            taken.event = QString::fromStdString(list->front().get_ref<const std::string &>());
            taken.args = nlohmann::ordered_json::array();
            for (auto it = std::next(list->begin()); it != list->end(); ++it) {
                taken.args.push_back(std::move(*it));
            }
            list.reset();
        } else {
            taken.message.reset();
        }
    }
    return taken;
}

SocketTransport::SocketTransport(QUrl url) : m_url(std::move(url)) {}

SocketTransport::~SocketTransport() {
    if (m_ws) {
        QObject::disconnect(m_ws, nullptr, this, nullptr);
        m_ws->abort();
    }
}

void SocketTransport::open() {
    m_ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    QObject::connect(m_ws, &QWebSocket::textMessageReceived, this, &SocketTransport::take);
    QObject::connect(m_ws, &QWebSocket::disconnected, this, [this] {
        report(QStringLiteral("transport close"), QStringLiteral("closed"));
    });
    QObject::connect(m_ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this](QAbstractSocket::SocketError error) {
                         report(error == QAbstractSocket::RemoteHostClosedError
                                    ? QStringLiteral("transport close")
                                    : QStringLiteral("transport error"),
                                m_ws->errorString());
                     });
    m_ws->open(m_url);
}

void SocketTransport::send(const QString &frame) {
    if (m_ws && !m_ended) {
        m_ws->sendTextMessage(frame);
    }
}

void SocketTransport::take(const QString &frame) {
    if (m_ended) {
        return;
    }
    m_batch.push_back(SocketFrame::decode(frame));
    // Every frame of one read goes over in one batch, after the read.
    if (!m_flushPosted) {
        m_flushPosted = true;
        QMetaObject::invokeMethod(this, &SocketTransport::flush, Qt::QueuedConnection);
    }
}

void SocketTransport::flush() {
    m_flushPosted = false;
    if (m_ended || m_batch.empty()) {
        return;
    }
    bool first = false;
    {
        const QMutexLocker lock(&m_readyLock);
        first = m_ready.empty();
        m_ready.push_back(std::make_unique<SocketFrames>(std::exchange(m_batch, {})));
    }
    if (first) {
        emit ready();
        // The UI thread, woken by that, may have been put on this thread's core: it goes
        // first, instead of waiting for the scheduler's next tick.
        QThread::yieldCurrentThread();
    }
}

SocketBatches SocketTransport::takeReady() {
    const QMutexLocker lock(&m_readyLock);
    return std::exchange(m_ready, {});
}

void SocketTransport::report(const QString &reason, const QString &description) {
    if (m_ended) {
        return;
    }
    // What was read before the loss goes first.
    flush();
    m_ended = true;
    emit lost(reason, description);
}

void SocketTransport::end(bool graceful) {
    m_ended = true;
    m_batch.clear();
    if (!m_ws) {
        deleteLater();
        return;
    }
    QObject::disconnect(m_ws, nullptr, this, nullptr);
    if (graceful && m_ws->state() == QAbstractSocket::ConnectedState) {
        // Let what was written reach the server before the socket goes away.
        QObject::connect(m_ws, &QWebSocket::disconnected, this, &QObject::deleteLater);
        QTimer::singleShot(kGracefulCloseMs, this, &QObject::deleteLater);
        m_ws->close();
    } else {
        deleteLater();
    }
}
