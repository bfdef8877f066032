/*
 * Keeps the filter's system choice consistent while chips are tapped, so that 0 does not stand
 * beside another code, and turns the choice into the text the request sends.
 */
#include "linkeddevices/LinkedFilterChoice.h"

#include <QStringList>

void LinkedFilterChoice::tapSystem(int code) {
    if (code == 0) {
        if (systems.contains(0)) {
            systems.clear();
        } else {
            systems = {0};
        }
        return;
    }
    // Taking out the last system leaves the list empty and does not bring 0 back, yet
    // deviceOsForApi still sends "all".
    if (systems.contains(code)) {
        systems.removeAll(code);
        return;
    }
    systems.removeAll(0);
    systems.append(code);
}

QString LinkedFilterChoice::deviceOsForApi() const {
    if (systems.isEmpty() || systems.contains(0)) {
        return systemText(0);
    }
    QStringList texts;
    for (const int code : systems) {
        texts << systemText(code);
    }
    return texts.join(QLatin1Char(','));
}

QString LinkedFilterChoice::systemText(int code) {
    switch (code) {
        case 1:
            return QStringLiteral("android");
        case 2:
            return QStringLiteral("ios");
        case 3:
            return QStringLiteral("windows");
        case 4:
            return QStringLiteral("macos");
        default:
            return QStringLiteral("all");
    }
}
