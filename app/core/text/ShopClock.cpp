/*
 * Converts times to a fixed offset from UTC before they are shown. Qt::LocalTime serves as the
 * mark of a time read without a zone, and such times pass through unconverted.
 */
#include "core/text/ShopClock.h"

#include <QLocale>
#include <QTimeZone>

namespace {

constexpr int kIndiaSecondsAheadOfUtc = 5 * 3600 + 30 * 60;

const QTimeZone &shopZone() {
    // Built from an offset, so it does not depend on the machine's own zone.
    static const QTimeZone zone(kIndiaSecondsAheadOfUtc);
    return zone;
}

}  // namespace

namespace ShopClock {

QDateTime now() {
    return QDateTime::currentDateTimeUtc().toTimeZone(shopZone());
}

QDate today() {
    return now().date();
}

QDateTime inShopTime(const QDateTime &time) {
    if (!time.isValid() || time.timeSpec() == Qt::LocalTime) {
        return time;
    }
    return time.toTimeZone(shopZone());
}

QString dateTimeText(const QDateTime &time) {
    if (!time.isValid()) {
        return {};
    }
    // The C locale keeps AM and PM in English on every machine. 20:00 UTC shows as 01:30 AM of the
    // next day.
    return QLocale::c().toString(inShopTime(time), QStringLiteral("dd/MM/yyyy, hh:mm AP"));
}

QString dateTimeText(const QString &stamp) {
    const QDateTime parsed = QDateTime::fromString(stamp.trimmed(), Qt::ISODateWithMs);
    return parsed.isValid() ? dateTimeText(parsed) : stamp;
}

}  // namespace ShopClock
