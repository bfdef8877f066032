#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

#include "engine/ChannelsExport.h"

namespace engine {

// Moves opaque messages between the two sides of the engine: the platform side
// (the runner's native plugins) and the app side (the loaded application).
// Delivery is always asynchronous, on the event loop of the messenger's thread,
// so a sender never re-enters its own handler.
class TANDIRO_CHANNELS_EXPORT BinaryMessenger final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BinaryMessenger)
public:
    enum class Side { Platform, App };
    // An empty reply means "no handler on that channel".
    using Reply = std::function<void(const QByteArray &)>;
    using Handler = std::function<void(const QByteArray &message, Reply reply)>;

    explicit BinaryMessenger(QObject *parent = nullptr);

    // Sends from one side to the handler that the other side set on the channel.
    void send(Side from, const QString &channel, const QByteArray &message, Reply reply = {});
    // A null handler removes the channel's handler on that side.
    void setMessageHandler(Side side, const QString &channel, Handler handler);
    bool hasHandler(Side side, const QString &channel) const;

private:
    QHash<QString, Handler> m_platformHandlers;
    QHash<QString, Handler> m_appHandlers;
};

}  // namespace engine
