#pragma once

#include <QString>

#include "core/container/AppGlobals.h"

// The product pages' colours in the palette of the moment: headings, hints and cards.
namespace productcolours {

inline QString ink() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1F1F1F");
}

inline QString hint() {
    return appIsDark ? QStringLiteral("#A0A7AD") : QStringLiteral("#676767");
}

// The ground of the page's bars and dialogs.
inline QString surface() {
    return appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF");
}

// The style of a rounded card named objectName.
inline QString card(const QString &objectName) {
    return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
        .arg(objectName, appIsDark ? QStringLiteral("#26323A") : QStringLiteral("#FFFFFF"),
             appIsDark ? QStringLiteral("#3A4750") : QStringLiteral("#E3E3E8"));
}

// A bar along the page's top or bottom (edge "bottom" or "top": where its rule is drawn).
inline QString bar(const QString &objectName, const QString &edge) {
    return QStringLiteral("#%1 { background: %2; border-%3: 1px solid %4; }")
        .arg(objectName, surface(), edge,
             appIsDark ? QStringLiteral("#3A4750") : QStringLiteral("#E3E3E8"));
}

}  // namespace productcolours
