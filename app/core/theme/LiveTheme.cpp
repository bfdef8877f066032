/*
 * Switches the running application between themes and supplies the palette that goes with each.
 * apply stores the two globals and then sends the notice through ThemeNotifier; paletteFor only
 * returns a palette and leaves the application's own untouched.
 */
#include "core/theme/LiveTheme.h"

#include <QGuiApplication>

#include "core/container/AppGlobals.h"
#include "core/theme/ThemeNotifier.h"

namespace {

QPalette darkPalette() {
    const QColor surface(0x1D, 0x26, 0x2C);
    const QColor field(0x26, 0x32, 0x3A);
    const QColor raised(0x2A, 0x34, 0x3B);
    const QColor ink(Qt::white);
    const QColor dim(0xA0, 0xA7, 0xAD);
    QPalette p;
    // Active and Inactive get the same colours, so a window looks the same when it loses focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, surface);
        p.setColor(group, QPalette::WindowText, ink);
        p.setColor(group, QPalette::Base, field);
        p.setColor(group, QPalette::AlternateBase, raised);
        p.setColor(group, QPalette::Text, ink);
        p.setColor(group, QPalette::PlaceholderText, dim);
        p.setColor(group, QPalette::Button, field);
        p.setColor(group, QPalette::ButtonText, ink);
        p.setColor(group, QPalette::BrightText, ink);
        p.setColor(group, QPalette::ToolTipBase, raised);
        p.setColor(group, QPalette::ToolTipText, ink);
        p.setColor(group, QPalette::Highlight, QColor(0x3A, 0x7B, 0xD5));
        p.setColor(group, QPalette::HighlightedText, ink);
        p.setColor(group, QPalette::Link, QColor(0x8A, 0xB4, 0xF8));
        p.setColor(group, QPalette::Light, QColor(0x3A, 0x47, 0x50));
        p.setColor(group, QPalette::Midlight, QColor(0x33, 0x3F, 0x47));
        p.setColor(group, QPalette::Mid, QColor(0x4A, 0x55, 0x5C));
        p.setColor(group, QPalette::Dark, QColor(0x0B, 0x14, 0x1B));
        p.setColor(group, QPalette::Shadow, QColor(Qt::black));
    }
    const QColor disabledInk(0x7A, 0x84, 0x8B);
    // Disabled fields and buttons take the window's surface instead of the lighter field colour,
    // so they sink into the background, and their text and placeholder share one dim ink.
    p.setColor(QPalette::Disabled, QPalette::Window, surface);
    p.setColor(QPalette::Disabled, QPalette::Base, surface);
    p.setColor(QPalette::Disabled, QPalette::Button, surface);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText}) {
        p.setColor(QPalette::Disabled, role, disabledInk);
    }
    return p;
}

}  // namespace

namespace LiveTheme {

QPalette paletteFor(bool dark) {
    return dark ? darkPalette() : QGuiApplication::palette();
}

void apply(bool dark, const QString &primaryColor) {
    // Both globals must be set before notify: handlers connected directly run inside that call and
    // would otherwise restyle from the old values. The notice goes out even when neither value has
    // changed.
    appIsDark = dark;
    appPrimaryColor = primaryColor;
    ThemeNotifier::instance().notify();
}

}  // namespace LiveTheme
