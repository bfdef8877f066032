#pragma once

#include <QColor>
#include <QString>

class QWidget;

// The colours of the invoice setup page and its sheets, read from the theme in force: call
// them again on a theme change.
namespace SetupInks {

QString text();
QString muted();
QString line();
QColor icon();
// An add action's ink, dimmed while it cannot add.
QString action(bool active);

// The sheet's ground and ink: white with the application's ink while light, the theme's
// dark surface and white ink while dark, kept through theme changes.
void sheetLook(QWidget *sheet);

}  // namespace SetupInks
