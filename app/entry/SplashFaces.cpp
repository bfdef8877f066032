#include "entry/SplashFaces.h"

#include <QFont>
#include <QGuiApplication>

#include "engine/FirstFrameFaces.h"
#include "faces/ShippedFaces.h"

void useSplashFace() {
    QFont base = QGuiApplication::font();
    base.setFamilies({QStringLiteral("Manrope")});
    QGuiApplication::setFont(base);
}

void registerSplashFaces(const QString &assetsDirectory, const QStringList &prepared) {
    for (const QString &file : engine::firstFrameFaces(assetsDirectory)) {
        if (prepared.contains(file)) {
            ShippedFaces::markAdded({file});
        } else {
            // A face file that cannot be read leaves the picture in the system's faces, as
            // the body's own registration does.
            ShippedFaces::add(file);
        }
    }
}
