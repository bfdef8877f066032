#pragma once

#include <QColor>

#include <functional>

class QWidget;

// The theme's palette on a part of the screen built of plain widgets: its surfaces and
// ink, kept through theme changes. A ground colour per theme may replace the window's.
namespace ThemePalette {

void follow(QWidget *widget, const QColor &lightGround = {}, const QColor &darkGround = {});

// The text colour of a plain widget (a label, a flat button) taken from ink now and on
// every theme change; the rest of its palette stays its parent's.
void followInk(QWidget *widget, std::function<QColor()> ink);

// Ink that reads on fill: white on a dark fill, black on a light one.
QColor inkOn(const QColor &fill);

}  // namespace ThemePalette
