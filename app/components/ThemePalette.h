#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>

#include <functional>

class QWidget;

// The theme's palette on a part of the screen built of plain widgets: its surfaces and
// ink, kept through theme changes. A ground colour per theme may replace the window's.
namespace ThemePalette {

void follow(QWidget *widget, const QColor &lightGround = {}, const QColor &darkGround = {});

// The text colour of a plain widget (a label, a flat button) taken from ink now and on
// every theme change; the rest of its palette stays its parent's.
void followInk(QWidget *widget, std::function<QColor()> ink);

// For a page whose light look is the application's own: in the dark theme a dark ground
// filled behind it and white window and button ink, kept through theme changes.
void followGround(QWidget *widget);

// With colours given, only the ground: the window colour of the theme in force, filled behind the
// widget and kept through theme changes; the ink stays the widget's own.
void followGround(QWidget *widget, const QColor &lightGround, const QColor &darkGround);

// The theme's own ink for texts on its ground: white in dark, black in light.
QColor ink();

// Ink that reads on fill: white on a dark fill, black on a light one.
QColor inkOn(const QColor &fill);

// The accent as ink on the theme's surface: the dark theme's accent is black, so white
// there.
QColor accentInk();

// The theme's colour for a palette role: the application's own in light, the dark
// surfaces and ink in dark.
QColor role(QPalette::ColorRole role);

// A colour a screen chose for the light theme: as it is in light, the dark theme's colour
// for role in dark. For the screen's own light tints of a surface or its ink, so the dark
// theme draws them in its own surfaces and ink.
QColor themed(const QColor &light, QPalette::ColorRole role);

// colour as it reads on grounds, 3:1 or better on each: its hue kept, made lighter on a
// dark ground and darker on a light one; a colour that already reads is given back as it
// is. A screen states the hue it means (a status, a brand tint); the theme sets how light
// it is drawn.
QColor readableOn(const QColor &colour, const QList<QColor> &grounds);
// On every surface of the theme in force: its window, its fields and its raised cards.
QColor readable(const QColor &colour);

// A style sheet made from the theme: set now and made again on every theme change.
void followStyle(QWidget *widget, std::function<QString()> sheet);

}  // namespace ThemePalette
