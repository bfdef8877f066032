#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include "components/ThemePalette.h"

// The floor's own light tints and inks as the theme draws them: as they are in light, the
// dark theme's surfaces and ink in dark; status and muted hues as they read on what they
// sit on.
namespace floorlook {

inline QColor ground() {
    return ThemePalette::themed(QColor(0xF8, 0xFA, 0xFC), QPalette::Window);
}

inline QColor card() {
    return ThemePalette::themed(QColor(Qt::white), QPalette::Base);
}

inline QColor guest() {
    return ThemePalette::themed(QColor(0xF1, 0xF5, 0xF9), QPalette::AlternateBase);
}

inline QString ink(const QString &light) {
    return ThemePalette::themed(QColor(light), QPalette::WindowText).name();
}

// A tint of hue at percent laid on under, as drawn.
inline QColor tintOn(const QString &hue, int percent, const QColor &under) {
    const QColor c(hue);
    const qreal a = percent / 100.0;
    return QColor::fromRgbF(float(c.redF() * a + under.redF() * (1 - a)),
                            float(c.greenF() * a + under.greenF() * (1 - a)),
                            float(c.blueF() * a + under.blueF() * (1 - a)));
}

// A status or muted hue as it reads on a surface, the card unless told.
inline QString hue(const QString &colour, const QColor &on = card()) {
    return ThemePalette::readableOn(QColor(colour), {on}).name();
}

}  // namespace floorlook
