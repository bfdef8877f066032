#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QWidget;

// The theme's palette on a part of the screen built of plain widgets: its surfaces and
// ink, kept through theme changes. A ground colour per theme may replace the window's.
namespace ThemePalette {

void follow(QWidget *widget, const QColor &lightGround = {}, const QColor &darkGround = {});

// Only the ground: the window colour of the theme in force, filled behind the widget and
// kept through theme changes; the ink stays the widget's own.
void followGround(QWidget *widget, const QColor &lightGround, const QColor &darkGround);

// A style sheet made from the theme (the accent, the dark flag), set now and made again
// on every theme change.
void followSheet(QWidget *widget, std::function<QString()> sheet);

// The theme's own ink for texts on its ground: white in dark, black in light.
QColor ink();

// Ink that reads on fill: white on a dark fill, black on a light one.
QColor inkOn(const QColor &fill);

}  // namespace ThemePalette
