#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

#include "core/container/AppGlobals.h"

// The sheets of the book draw their own surface: the adaptive sheet only frames them.
inline void expenseSheetSurface(QWidget *sheet) {
    sheet->setAutoFillBackground(true);
    QPalette colours = sheet->palette();
    colours.setColor(QPalette::Window, QColor(appIsDark ? "#1D262C" : "#FFFFFF"));
    sheet->setPalette(colours);
}
