/*
 * Builds the id as a string of base-36 pieces: generateClientMsgId supplies the clock and a random
 * value, compose joins them with the two hashes and cuts the result to length. A present-day time
 * takes 8 digits, so the room's and user's two characters each complete the 12.
 */
#include "core/text/ClientMsgId.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {

// Keeps the two leading base-36 digits. Short hashes are padded in front, so an empty text, whose
// hash is 1, gives "01".
QString shortHash(const QString &text) {
    return QString::number(ClientMsgId::stringHash30(text), 36)
        .rightJustified(2, QLatin1Char('0'))
        .left(2);
}

}  // namespace

quint32 ClientMsgId::stringHash30(const QString &text) {
    // Unsigned on purpose: the additions and shifts below rely on wrapping modulo 2^32.
    quint32 h = 0;
    for (const QChar c : text) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3FFFFFFFu;
    return h == 0 ? 1 : h;
}

QString ClientMsgId::compose(qint64 msSinceEpoch, const QString &userId, const QString &roomCode,
                             quint32 random) {
    const QString id = QString::number(msSinceEpoch, 36) + shortHash(roomCode) + shortHash(userId) +
                       QString::number(random % 46656u, 36).rightJustified(3, QLatin1Char('0'));
    return id.left(12);
}

QString generateClientMsgId(const QString &userId, const QString &roomCode) {
    return ClientMsgId::compose(QDateTime::currentMSecsSinceEpoch(), userId, roomCode,
                                QRandomGenerator::system()->bounded(46656u));
}
