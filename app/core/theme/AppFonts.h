#pragma once

#include <QFont>
#include <QString>

// The faces the screens ask for by name (Roboto, Noto, Manrope, ...). A face that is
// not installed falls back to the system sans; Hindi text in any of them takes its
// glyphs from Noto Sans Devanagari.
class AppFonts {
public:
    static QString family(const QString &requested);
    // Sizes are logical pixels; weight is 100 to 900.
    static QFont font(const QString &requested, qreal pixelSize, int weight = 400);
    // The system sans at a logical pixel size, weight and absolute letter spacing, as
    // the brand screens draw their words.
    static QFont systemFont(int pixelSize, QFont::Weight weight, qreal letterSpacing = 0);
};
