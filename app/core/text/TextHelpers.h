#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Checks and formats for texts, ids and times. Pure functions.

// "#" and then 6 or 3 hex digits of either case.
bool isValidHex(const QString &text);

namespace extString {
// A GST identification number: 15 characters after trimming, dropping inner blanks
// and upper-casing, a state code from 01 to 37, the PAN, an entity code, "Z" and a
// check character (not verified further).
bool isValidGST(const QString &text);
// The text isValidGST checks: trimmed, without blanks, upper-cased.
QString normalizedGST(const QString &text);
}  // namespace extString

namespace UserColorExtension {
// The avatar colour of a user, business or item id: one of 20 palette entries as a
// colour text ("#F44336"), the same for the same id on every device.
QString userColor(qint64 id);
}  // namespace UserColorExtension

namespace TimeFormatExtension {
// "HH:mm" to "h:mm am"/"h:mm pm"; a text that is not a time comes back unchanged.
QString toAMPM(const QString &time);
}  // namespace TimeFormatExtension

namespace StringToIntClean {
// The digits of the text read as one integer ("12-34 ab5" -> 12345, no digits -> 0);
// absent when they exceed the 64-bit range.
std::optional<qint64> toCleanInt(const QString &text);
}  // namespace StringToIntClean

// The date as "dd/MM/yyyy".
QString getdatebydatetime(const QDateTime &dateTime);
