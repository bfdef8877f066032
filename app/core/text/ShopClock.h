#pragma once

#include <QDateTime>
#include <QString>

// The shop's clock: India Standard Time, whatever zone the machine is set to, so a kitchen
// ticket, a bill the counter saves and a bill the server stamps at the table all read the
// same hour. India keeps one zone without daylight saving.
namespace ShopClock {

// Now, in the shop's time.
QDateTime now();
// Today's date in the shop.
QDate today();
// A time read with a zone (UTC or an offset) moved to the shop's time; a time read without
// one is already the shop's wall clock and stays as it is.
QDateTime inShopTime(const QDateTime &time);
// "dd/MM/yyyy, hh:mm AM" in the shop's time; empty for an invalid time.
QString dateTimeText(const QDateTime &time);
// The same for a stamp the server sends as an ISO 8601 text; a text that is not one is
// shown as it came.
QString dateTimeText(const QString &stamp);

}  // namespace ShopClock
