#pragma once

#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <functional>

#include "core/container/AppGlobals.h"
#include "shared/WidgetWaits.h"

// A screen drawn in both palettes at a phone width and a desktop width, kept in the build
// folder's "screens" directory as <name>-<light|dark>-<width>.png for a look.
namespace screenlooks {

struct Look {
    bool dark;
    int width;
};

inline constexpr Look kLooks[] = {{false, 449}, {false, 1280}, {true, 449}, {true, 1280}};

inline QString folder() {
    return QDir(qEnvironmentVariable("TANDIRO_BIN")).absoluteFilePath(QStringLiteral("../screens"));
}

// True when the picture holds more than one colour.
inline bool drawsSomething(const QImage &image) {
    const QImage flat = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = flat.pixel(0, 0);
    for (int y = 0; y < flat.height(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(flat.constScanLine(y));
        for (int x = 0; x < flat.width(); ++x) {
            if (line[x] != first) {
                return true;
            }
        }
    }
    return false;
}

// For each look: sets the palette flag, resizes `window` to the look's width, lets
// `open` build the screen (widgets read the palette when they are made), waits for the
// entrance animations, saves the window's picture and lets `close` take the screen down.
// Returns the names of the looks that drew nothing or could not be saved.
inline QStringList render(const QString &name, QWidget &window, const std::function<void()> &open,
                          const std::function<void()> &close, int height = 900) {
    QStringList faults;
    QDir().mkpath(folder());
    const bool wasDark = appIsDark;
    for (const Look &look : kLooks) {
        appIsDark = look.dark;
        (void)widgetwaits::resizedTo(&window, QSize(look.width, height));
        open();
        (void)widgetwaits::settled(&window);
        const QImage picture = window.grab().toImage();
        const QString file =
            QStringLiteral("%1/%2-%3-%4.png")
                .arg(folder(), name, look.dark ? QStringLiteral("dark") : QStringLiteral("light"))
                .arg(look.width);
        if (!drawsSomething(picture) || !picture.save(file)) {
            faults << file;
        }
        close();
        widgetwaits::runQueued();
    }
    appIsDark = wasDark;
    return faults;
}

}  // namespace screenlooks
