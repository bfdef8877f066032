#include "components/ThemePalette.h"

#include <QGuiApplication>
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

void followInk(QWidget *widget, std::function<QColor()> ink) {
    const auto apply = [widget, ink = std::move(ink)] {
        const QColor colour = ink();
        QPalette palette = widget->palette();
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(QPalette::Active, role, colour);
            palette.setColor(QPalette::Inactive, role, colour);
        }
        widget->setPalette(palette);
    };
    apply();
    ThemeNotifier::follow(widget, apply);
}

void followGround(QWidget *widget) {
    const auto apply = [widget] {
        QPalette look = QGuiApplication::palette();
        if (appIsDark) {
            look.setColor(QPalette::Window, QColor(0x1D, 0x26, 0x2C));
            look.setColor(QPalette::WindowText, Qt::white);
            look.setColor(QPalette::ButtonText, Qt::white);
        }
        widget->setPalette(look);
        widget->setAutoFillBackground(appIsDark);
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

QColor ink() {
    return appIsDark ? QColor(Qt::white) : QColor(Qt::black);
}

QColor inkOn(const QColor &fill) {
    return qGray(fill.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

QColor accentInk() {
    return appIsDark ? QColor(Qt::white) : QColor(appPrimaryColor);
}

void followStyle(QWidget *widget, std::function<QString()> sheet) {
    widget->setStyleSheet(sheet());
    ThemeNotifier::follow(widget,
                          [widget, sheet = std::move(sheet)] { widget->setStyleSheet(sheet()); });
}

}  // namespace ThemePalette
