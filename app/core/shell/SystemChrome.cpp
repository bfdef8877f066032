/*
 * Remembers the orientations and system bar style last asked for, in one record held by the
 * application container, and returns them on request. Working out orientations from a width is
 * separate and changes nothing; a caller has to pass the result on to setPreferredOrientations.
 */
#include "core/shell/SystemChrome.h"

#include <QLoggingCategory>

#include "core/container/ProviderContainer.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcChrome, "tandiro.chrome")

namespace {

struct Chrome {
    // Until something is set, all three orientations are reported, whatever the window's width.
    QList<DeviceOrientation> orientations{DeviceOrientation::portraitUp,
                                          DeviceOrientation::landscapeLeft,
                                          DeviceOrientation::landscapeRight};
    SystemUiOverlayStyle style;
};

const Provider<Chrome> systemChrome{"systemChrome"};

Chrome &chrome() {
    return *appContainer().read(systemChrome);
}

}  // namespace

QList<DeviceOrientation> SystemChrome::orientationsForWidth(double logicalWidth) {
    // The limit itself counts as wide: 600 gives three orientations, 599.5 gives portrait only.
    if (logicalWidth >= 600) {
        return {DeviceOrientation::portraitUp, DeviceOrientation::landscapeLeft,
                DeviceOrientation::landscapeRight};
    }
    return {DeviceOrientation::portraitUp};
}

void SystemChrome::setPreferredOrientations(const QList<DeviceOrientation> &orientations) {
    chrome().orientations = orientations;
    qCDebug(lcChrome) << "preferred orientations:" << orientations.size();
}

QList<DeviceOrientation> SystemChrome::preferredOrientations() {
    return chrome().orientations;
}

void SystemChrome::setSystemUIOverlayStyle(const SystemUiOverlayStyle &style) {
    chrome().style = style;
}

SystemUiOverlayStyle SystemChrome::systemUIOverlayStyle() {
    return chrome().style;
}
