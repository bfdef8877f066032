#pragma once

#include <QColor>
#include <QString>

#include <optional>

// A colour written as a hex text, the way every screen states its colours:
// "#0A66F5" and "0a66f5" are opaque, eight digits carry their own alpha ("#800A66F5"),
// and the short form "#abc" stands for "#aabbcc". A text that is not a colour gives
// `fallback` (opaque black) and a warning in the log, never a failure.
class HexColor : public QColor {
public:
    explicit HexColor(const QString &hexColor);

    // The ARGB value of a hex text: upper-cased, every "#" removed, six digits get
    // the alpha FF, three digits are doubled first.
    static quint32 _getColorFromHex(const QString &hexColor);

    // "#RRGGBB" reads as 0xFFRRGGBB, "#RGB" as its doubled form; a text without "#" is
    // an integer literal, decimal or "0x" hexadecimal, of which the low 32 bits count.
    static QColor hexToColor(const QString &code);

    // Both readers without the fallback: nothing when the text is not a colour.
    static std::optional<quint32> tryParse(const QString &hexColor);
    static std::optional<quint32> tryParseLiteral(const QString &code);

    static constexpr quint32 fallback = 0xFF000000;
};
