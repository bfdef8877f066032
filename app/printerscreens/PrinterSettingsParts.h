#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// Small drawing pieces the printer settings screen and its sheets share.
namespace printersettings {

inline const QColor kGreen(0x2E, 0x7D, 0x32);
inline const QColor kLightGreen(0xE8, 0xF5, 0xE9);
inline const QColor kRed(0xD3, 0x2F, 0x2F);
inline const QColor kGrey(0x75, 0x75, 0x75);
inline const QColor kBorderGrey(0xE0, 0xE0, 0xE0);
inline const QColor kInk(0x21, 0x21, 0x21);

QColor primary();
// The screen's own colours, read from the theme in force as it builds (it builds again on
// a theme change); the sheets keep their white look in both themes.
QColor screenInk();
QColor screenMuted();
QColor cardGround();
QColor cardBorder();
QLabel *text(const QString &text, int pixelSize, const QColor &color, QWidget *parent,
             bool bold = false);
// A flat button that is only an icon.
QPushButton *iconButton(const QString &name, const QString &icon, const QColor &color,
                        QWidget *parent);
// A small text button.
QPushButton *textButton(const QString &name, const QString &label, const QColor &color,
                        QWidget *parent);
// A green badge ("Active", "Connected").
QLabel *badge(const QString &label, QWidget *parent);
// A bordered box with a plus icon and a line, as a button.
QPushButton *addBox(const QString &name, const QString &label, QWidget *parent);
QWidget *divider(QWidget *parent);
// Sheets fill their own background: the sheet's frame draws none behind them.
void paintWhite(QWidget *widget);

}  // namespace printersettings
