/*
 * Holds independent text helpers that share only constant data. Input that cannot be read gives
 * false, the original text or an absent value, depending on the function.
 */
#include "core/text/TextHelpers.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

bool isValidHex(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^#([A-Fa-f0-9]{6}|[A-Fa-f0-9]{3})$"));
    return pattern.match(text).hasMatch();
}

QString extString::normalizedGST(const QString &text) {
    QString gst = text.trimmed();
    gst.remove(QLatin1Char(' '));
    return gst.toUpper();
}

bool extString::isValidGST(const QString &text) {
    const QString gst = normalizedGST(text);
    if (gst.size() != 15) {
        return false;
    }
    static const QRegularExpression pattern(
        QStringLiteral("^[0-3][0-9][A-Z]{5}[0-9]{4}[A-Z]{1}[1-9A-Z]{1}Z[0-9A-Z]{1}$"));
    if (!pattern.match(gst).hasMatch()) {
        return false;
    }
    // The pattern lets 00 to 39 through, so the range is narrowed here; it also guarantees two
    // digits for toInt.
    const int state = gst.left(2).toInt();
    if (state < 1 || state > 37) {
        return false;
    }
    return gst.at(13) == QLatin1Char('Z');
}

namespace {

// The hash picks an entry by position, so reordering or resizing this list changes the colours of
// existing ids.
constexpr std::array<const char *, 20> kAvatarPalette = {
    "#F44336", "#E91E63", "#9C27B0", "#673AB7", "#2196F3", "#03A9F4", "#00BCD4",
    "#FF5722", "#3F51B5", "#4CAF50", "#8BC34A", "#CDDC39", "#009688", "#FFEB3B",
    "#C62828", "#FF9800", "#FFC107", "#795548", "#FF6F00", "#AD1457",
};

// The 30-bit hash of a 64-bit integer that the other devices use for the same colours.
quint64 integerHash30(qint64 value) {
    __extension__ using Wide = unsigned __int128;
    // The 128-bit product keeps the high half, which is then folded into the low one. The unsigned
    // cast gives negative ids a defined bit pattern.
    const Wide product = Wide(quint64(value)) * 0x2D51u;
    quint64 x = quint64(product) ^ quint64(product >> 64);
    x ^= x >> 32;
    return x & 0x3FFFFFFFu;
}

}  // namespace

QString UserColorExtension::userColor(qint64 id) {
    const quint64 h = integerHash30(id);
    // For id 1 the hash is 11601, the mixed value 1474683, and modulo 20 that is index 3,
    // "#673AB7".
    const quint64 index = ((h ^ (h >> 3) ^ (h << 7)) & 0x7FFFFFFFu) % kAvatarPalette.size();
    return QString::fromLatin1(kAvatarPalette[index]);
}

QString TimeFormatExtension::toAMPM(const QString &time) {
    const QStringList parts = time.split(QLatin1Char(':'));
    if (parts.size() < 2) {
        return time;
    }
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = parts.at(0).toInt(&hourOk);
    const int minute = parts.at(1).toInt(&minuteOk);
    if (!hourOk || !minuteOk) {
        return time;
    }
    // C++ keeps the dividend's sign in %, so 12 is added to keep the result within 0 to 11. 0 is
    // then shown as 12: "00:05" gives "12:05 am" and "12:05" gives "12:05 pm".
    int shown = ((hour % 12) + 12) % 12;
    if (shown == 0) {
        shown = 12;
    }
    // The minute is padded again after parsing, and anything after a second colon is dropped:
    // "13:05:30" gives "1:05 pm".
    return QStringLiteral("%1:%2 %3")
        .arg(shown)
        .arg(QString::number(minute).rightJustified(2, QLatin1Char('0')))
        .arg(hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

std::optional<qint64> StringToIntClean::toCleanInt(const QString &text) {
    QString digits;
    for (const QChar c : text) {
        // Only ASCII digits pass. A minus sign is dropped too, so the result is never negative.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    // Handled first because toLongLong fails on an empty text, which would read as an overflow
    // below.
    if (digits.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

QString getdatebydatetime(const QDateTime &dateTime) {
    // Takes the date in the value's own zone, without moving it to the shop's time.
    return dateTime.date().toString(QStringLiteral("dd/MM/yyyy"));
}
