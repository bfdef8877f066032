#pragma once

#include <QChar>
#include <QFont>
#include <QString>

// The Material icon glyphs the screens draw, by the names the icon set gives them.
// The glyphs come from the "Material Icons" face the app ships.
class MaterialIcons {
public:
    static QString family() { return QStringLiteral("Material Icons"); }
    // The glyph of a name; a name the table lacks gives the null character.
    static QChar codepoint(const QString &name);
    static QFont font(qreal pixelSize);
};
