#pragma once

#include <QList>
#include <QString>

enum class DeviceOrientation { portraitUp, landscapeLeft, landscapeRight };

// Colours and brightness of the status bar and the navigation bar.
struct SystemUiOverlayStyle {
    QString statusBarColor;  // "#AARRGGBB" or "#RRGGBB"
    bool statusBarDarkBrightness = false;
    bool statusBarLightIcons = false;
    bool statusBarContrastEnforced = false;
    QString navigationBarColor;
    QString navigationBarDividerColor;
    bool navigationBarLightIcons = false;
    bool navigationBarContrastEnforced = false;

    bool operator==(const SystemUiOverlayStyle &) const = default;
};

// What the screens wish of the device's orientation and system bars. A desktop window
// neither rotates nor has system bars, so the wishes are only kept (and logged) for
// whoever asks; nothing reaches the platform.
class SystemChrome {
public:
    // Every orientation for a first view at least 600 logical pixels wide, else
    // portrait up only.
    static QList<DeviceOrientation> orientationsForWidth(double logicalWidth);

    static void setPreferredOrientations(const QList<DeviceOrientation> &orientations);
    static QList<DeviceOrientation> preferredOrientations();

    static void setSystemUIOverlayStyle(const SystemUiOverlayStyle &style);
    static SystemUiOverlayStyle systemUIOverlayStyle();
};
