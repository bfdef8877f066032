/*
 * Reads colour texts by two sets of rules that meet in readHex. The constructor and
 * _getColorFromHex go through tryParse, where every text is hexadecimal; hexToColor goes through
 * tryParseLiteral, where a text without "#" or "0x" is decimal. The try functions answer nothing
 * for a bad text, and their callers turn that into the logged fallback.
 */
#include "core/theme/HexColor.h"

#include <QLoggingCategory>

#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcColour, "tandiro.colour")

namespace {

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

bool allHexDigits(QStringView digits) {
    for (QChar c : digits) {
        if (!isHexDigit(c)) {
            return false;
        }
    }
    // The loop passes an empty text, so it is refused here.
    return !digits.isEmpty();
}

// Up to 16 hex digits, as a 64-bit value; the colour keeps the low 32 bits.
std::optional<quint32> readHex(QStringView digits) {
    if (digits.size() > 16 || !allHexDigits(digits)) {
        return std::nullopt;
    }
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    return quint32(value & 0xFFFFFFFFu);
}

// "ABC" -> "AABBCC"
QString doubled(QStringView three) {
    QString out;
    out.reserve(6);
    for (QChar c : three) {
        out.append(c).append(c);
    }
    return out;
}

}  // namespace

HexColor::HexColor(const QString &hexColor)
    : QColor(QColor::fromRgba(_getColorFromHex(hexColor))) {}

std::optional<quint32> HexColor::tryParse(const QString &hexColor) {
    QString digits = hexColor.toUpper();
    digits.remove(QLatin1Char('#'));
    if (digits.size() == 3 && allHexDigits(digits)) {
        digits = doubled(digits);
    }
    // Only six digits gain an alpha: "0A66F5" becomes FF0A66F5, while eight digits keep the alpha
    // they state.
    if (digits.size() == 6) {
        digits.prepend(QStringLiteral("FF"));
    }
    return readHex(digits);
}

quint32 HexColor::_getColorFromHex(const QString &hexColor) {
    if (const auto value = tryParse(hexColor)) {
        return *value;
    }
    qCWarning(lcColour).noquote() << "not a colour:" << hexColor;
    return fallback;
}

std::optional<quint32> HexColor::tryParseLiteral(const QString &code) {
    QString text = code;
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        // The short form, alone after its "#", widens like the long one.
        const QStringView rest = QStringView(text).mid(hash + 1);
        if (hash == 0 && rest.size() == 3 && allHexDigits(rest)) {
            text = QStringLiteral("#") + doubled(rest);
        }
        // With eight digits the added ff is pushed out of the low 32 bits: "#80FF0000" becomes
        // 0xff80FF0000 and reads as 80FF0000, its own alpha intact.
        text.replace(text.indexOf(QLatin1Char('#')), 1, QStringLiteral("0xff"));
    }
    if (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"))) {
        return readHex(QStringView(text).mid(2));
    }
    // Refuses signs and spaces, which toLongLong would accept.
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);  // fails beyond the 64-bit range
    if (!ok) {
        return std::nullopt;
    }
    // For example, "4278190080" is FF000000, opaque black.
    return quint32(quint64(value) & 0xFFFFFFFFu);
}

QColor HexColor::hexToColor(const QString &code) {
    if (const auto value = tryParseLiteral(code)) {
        return QColor::fromRgba(*value);
    }
    qCWarning(lcColour).noquote() << "not a colour literal:" << code;
    return QColor::fromRgba(fallback);
}
