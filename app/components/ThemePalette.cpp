#include "components/ThemePalette.h"

#include <QPalette>
#include <QWidget>

#include "core/container/AppGlobals.h"
#include "core/theme/LiveTheme.h"
#include "core/theme/ThemeNotifier.h"

namespace ThemePalette {

void follow(QWidget *widget, const QColor &lightGround, const QColor &darkGround) {
    const auto apply = [widget, lightGround, darkGround] {
        QPalette palette = LiveTheme::paletteFor(appIsDark);
        const QColor ground = appIsDark ? darkGround : lightGround;
        if (ground.isValid()) {
            palette.setColor(QPalette::Window, ground);
        }
        widget->setPalette(palette);
    };
    apply();
    ThemeNotifier::follow(widget, apply);
}

void followGround(QWidget *widget, const QColor &lightGround, const QColor &darkGround) {
    widget->setAutoFillBackground(true);
    const auto apply = [widget, lightGround, darkGround] {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, appIsDark ? darkGround : lightGround);
        widget->setPalette(palette);
    };
    apply();
    ThemeNotifier::follow(widget, apply);
}

void followSheet(QWidget *widget, std::function<QString()> sheet) {
    widget->setStyleSheet(sheet());
    ThemeNotifier::follow(widget,
                          [widget, sheet = std::move(sheet)] { widget->setStyleSheet(sheet()); });
}

QColor ink() {
    return appIsDark ? QColor(Qt::white) : QColor(Qt::black);
}

QColor inkOn(const QColor &fill) {
    return qGray(fill.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace ThemePalette
