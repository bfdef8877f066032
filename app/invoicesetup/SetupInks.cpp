/*
 * Picks the light or dark colour from appIsDark at the moment of the call and returns a plain
 * value, while sheetLook hands the sheet itself to ThemePalette::follow.
 */
#include "invoicesetup/SetupInks.h"

#include <QWidget>

#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"

namespace SetupInks {

QString text() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#212121");
}

QString muted() {
    return appIsDark ? QStringLiteral("#A0A7AD") : QStringLiteral("#757575");
}

QString line() {
    return appIsDark ? QStringLiteral("#3A4750") : QStringLiteral("#E0E0E0");
}

QColor icon() {
    return appIsDark ? QColor(Qt::white) : QColor(0x42, 0x42, 0x42);
}

QString action(bool active) {
    if (active) {
        return text();
    }
    return appIsDark ? QStringLiteral("#7A848B") : QStringLiteral("#9E9E9E");
}

void sheetLook(QWidget *sheet) {
    // Without this a plain child widget leaves its palette background unpainted.
    sheet->setAutoFillBackground(true);
    ThemePalette::follow(sheet, QColor(Qt::white));
}

}  // namespace SetupInks
