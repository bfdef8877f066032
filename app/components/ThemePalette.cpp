/*
 * Keeps plain widgets in step with the theme and works out colours that can be read on it. The
 * follow functions share one pattern: a closure reads appIsDark and styles the widget, runs once
 * at once, and is registered with ThemeNotifier to run again on a theme change. The colour
 * functions keep no state and answer for the theme in force at the call, so a stored result goes
 * stale when the theme changes. Passing such a function to followInk keeps the colour current.
 */
#include "components/ThemePalette.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include "core/container/AppGlobals.h"
#include "core/theme/LiveTheme.h"
#include "core/theme/ThemeNotifier.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative luminance and contrast as WCAG reckons them.
double themeLuminance(const QColor &colour) {
    // Undoes the sRGB curve, since the weights below apply to linear light.
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The lighter colour goes on top, so the argument order does not matter: white with black gives
// 1.05 / 0.05 = 21, and equal colours give 1.
double themeContrast(const QColor &a, const QColor &b) {
    const double la = themeLuminance(a);
    const double lb = themeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A little over 3:1, so edges smoothed by the font rasteriser still read at 3:1.
constexpr double kReadableContrast = 3.2;

}  // namespace

namespace ThemePalette {

// Each run starts from the theme's full palette, so palette changes made on the widget in between
// are replaced.
void follow(QWidget *widget, const QColor &lightGround, const QColor &darkGround) {
    const auto apply = [widget, lightGround, darkGround] {
        QPalette palette = LiveTheme::paletteFor(appIsDark);
        const QColor ground = appIsDark ? darkGround : lightGround;
        // A default QColor is invalid, so leaving out a ground keeps the theme's own window
        // colour.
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
        // Read afresh on each run, so other roles set since the last one survive.
        QPalette palette = widget->palette();
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            // The disabled group is left alone, so a disabled widget does not take on the full
            // ink.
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
        // Starting from the application's palette drops the dark overrides when the theme returns
        // to light.
        QPalette look = QGuiApplication::palette();
        if (appIsDark) {
            look.setColor(QPalette::Window, QColor(0x1D, 0x26, 0x2C));
            look.setColor(QPalette::WindowText, Qt::white);
            look.setColor(QPalette::ButtonText, Qt::white);
        }
        widget->setPalette(look);
        // In light the fill is switched off as well, so whatever lies behind the widget shows
        // again.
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

// qGray weighs green most and blue least: pure blue gives 39 and gets white ink, pure yellow gives
// 215 and gets black.
QColor inkOn(const QColor &fill) {
    return qGray(fill.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
}

QColor accentInk() {
    return appIsDark ? QColor(Qt::white) : QColor(appPrimaryColor);
}

QColor role(QPalette::ColorRole role) {
    return LiveTheme::paletteFor(appIsDark).color(QPalette::Active, role);
}

QColor themed(const QColor &light, QPalette::ColorRole role) {
    return appIsDark ? LiveTheme::paletteFor(true).color(QPalette::Active, role) : light;
}

// Tries the colour itself first, then moves its HSL lightness in 40 steps toward white or black
// and returns the first candidate that reads on all the grounds, which keeps the change small.
QColor readableOn(const QColor &colour, const QList<QColor> &grounds) {
    const auto reads = [&grounds](const QColor &candidate) {
        return std::all_of(grounds.cbegin(), grounds.cend(), [&candidate](const QColor &ground) {
            return themeContrast(candidate, ground) >= kReadableContrast;
        });
    };
    // Contrast is reckoned on the colour alone, so transparency is dropped, and the result is
    // opaque too.
    QColor opaque = colour;
    opaque.setAlpha(255);
    if (grounds.isEmpty() || reads(opaque)) {
        return opaque;
    }
    // The brightest ground sets the direction. At luminance 0.1 white would give 1.05 / 0.15 = 7
    // and black 0.15 / 0.05 = 3, so the colour is made lighter.
    double ground = 0;
    for (const QColor &g : grounds) {
        ground = std::max(ground, themeLuminance(g));
    }
    // Away from the grounds: toward white where black would read worse, else toward black.
    const bool lighter = (1.05 / (ground + 0.05)) > ((ground + 0.05) / 0.05);
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
    // A grey has hue -1 here, which fromHslF accepts, so greys stay grey.
    opaque.getHslF(&hue, &saturation, &lightness);
    for (int step = 1; step <= 40; ++step) {
        const float t = float(step) / 40.0F;
        // From lightness 0.4, step 10 gives 0.55 on the way to white or 0.3 on the way to black;
        // step 40 reaches the end itself.
        const float l = lighter ? lightness + (1.0F - lightness) * t : lightness * (1.0F - t);
        const QColor candidate = QColor::fromHslF(hue, saturation, l);
        if (reads(candidate)) {
            return candidate;
        }
    }
    // Reached when even the end of the scale fails, as with one black and one white ground: no
    // darker colour reads on the black one, so black is returned.
    return lighter ? QColor(Qt::white) : QColor(Qt::black);
}

QColor readable(const QColor &colour) {
    return readableOn(
        colour, {role(QPalette::Window), role(QPalette::Base), role(QPalette::AlternateBase)});
}

void followStyle(QWidget *widget, std::function<QString()> sheet) {
    // Has to run before the next statement, which moves sheet into the callback.
    widget->setStyleSheet(sheet());
    ThemeNotifier::follow(widget,
                          [widget, sheet = std::move(sheet)] { widget->setStyleSheet(sheet()); });
}

}  // namespace ThemePalette
