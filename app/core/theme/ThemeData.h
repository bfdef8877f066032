#pragma once

#include <QString>

// A text style as a theme names it; colours are hex texts.
struct ThemeTextStyle {
    QString fontFamily;
    qreal fontSize = 14;
    int fontWeight = 400;
    QString color;

    bool operator==(const ThemeTextStyle &) const = default;
};

struct AppBarThemeData {
    qreal elevation = 0;
    QString iconColor;
    ThemeTextStyle titleTextStyle;

    bool operator==(const AppBarThemeData &) const = default;
};

// How the system's status bar is drawn above the app.
struct SystemOverlayStyle {
    QString statusBarColor;
    bool lightStatusBarIcons = true;

    bool operator==(const SystemOverlayStyle &) const = default;
};

// The theme the root application builds with. Screens take their colours from
// appIsDark and appPrimaryColor; the theme carries what the app bar and the status
// bar look like.
struct ThemeData {
    enum class Brightness { light, dark };

    Brightness brightness = Brightness::light;
    AppBarThemeData appBarTheme;
    SystemOverlayStyle systemOverlayStyle;

    bool operator==(const ThemeData &) const = default;

    // The one rule both app themes are built by; the status bar takes the primary
    // colour of the moment.
    static ThemeData appTheme(const QString &primaryColor);
};
