#pragma once

#include <QColor>
#include <QWidget>

#include "components/MaterialIcon.h"
#include "components/Semibold.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"

// The sheets of the book draw their own surface: the adaptive sheet only frames them.
inline void expenseSheetSurface(QWidget *sheet) {
    ThemePalette::followGround(sheet, QColor("#FFFFFF"), QColor("#1D262C"));
}

// The ink of a sheet's own title and close icon on its surface.
inline QColor expenseSheetInk() {
    return appIsDark ? QColor(Qt::white) : QColor(Qt::black);
}

inline Semibold *expenseSheetTitle(const QString &text, qreal size,
                                   const Semibold::Params &params = {}) {
    auto *title = new Semibold(text, size, expenseSheetInk().name(), params);
    title->followThemeColor(expenseSheetInk);
    return title;
}

inline MaterialIcon *expenseSheetClose() {
    auto *icon = new MaterialIcon(QStringLiteral("close"), 24, expenseSheetInk());
    icon->followThemeColor(expenseSheetInk);
    return icon;
}
