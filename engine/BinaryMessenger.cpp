/*
 * Routes each message through one of two handler tables, choosing the table opposite the sender's
 * side. send() only posts an event, and the lookup happens when that event runs, so a handler set
 * or removed in between still counts. Answers return to the sender through a second posted event.
 */
#include "engine/BinaryMessenger.h"

#include <QMetaObject>
#include <QPointer>

namespace engine {

BinaryMessenger::BinaryMessenger(QObject *parent) : QObject(parent) {}

void BinaryMessenger::send(Side from, const QString &channel, const QByteArray &message,
                           Reply reply) {
    const Side to = from == Side::App ? Side::Platform : Side::App;
    QPointer<BinaryMessenger> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, to, channel, message, reply = std::move(reply)]() {
            if (!self) {
                return;
            }
            const auto &table = to == Side::App ? self->m_appHandlers : self->m_platformHandlers;
            const auto it = table.constFind(channel);
            if (it == table.constEnd() || !*it) {
                if (reply) {
                    // This already runs from the event loop, so the empty reply can be given
                    // directly without re-entering the sender's call to send().
                    reply(QByteArray());
                }
                return;
            }
            // A reply may be answered later; hop back onto the event loop so the
            // sender sees it after the handler returned, as with a real engine.
            Handler handler = *it;
            // The handler runs from a copy, so it may replace or remove its own table entry while
            // it is running.
            handler(message, [self, reply](const QByteArray &answer) {
                if (!reply || !self) {
                    return;
                }
                QMetaObject::invokeMethod(
                    self.data(), [reply, answer]() { reply(answer); }, Qt::QueuedConnection);
            });
        },
        Qt::QueuedConnection);
}

void BinaryMessenger::setMessageHandler(Side side, const QString &channel, Handler handler) {
    auto &table = side == Side::App ? m_appHandlers : m_platformHandlers;
    if (handler) {
        // Inserting overwrites an earlier entry, so a channel has at most one handler per side.
        table.insert(channel, std::move(handler));
    } else {
        table.remove(channel);
    }
}

bool BinaryMessenger::hasHandler(Side side, const QString &channel) const {
    const auto &table = side == Side::App ? m_appHandlers : m_platformHandlers;
    return table.contains(channel);
}

}  // namespace engine
