/*
 * Registers fonts by path and keeps the registered paths in a dynamic property of the application
 * object, which add consults first.
 */
#include "faces/ShippedFaces.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QVariant>

namespace {

constexpr char kAddedFaces[] = "tandiroShippedFaces";

QStringList addedFaces() {
    const QCoreApplication *app = QCoreApplication::instance();
    return app != nullptr ? app->property(kAddedFaces).toStringList() : QStringList();
}

}  // namespace

bool ShippedFaces::isAdded(const QString &path) {
    return addedFaces().contains(path);
}

bool ShippedFaces::add(const QString &path) {
    if (isAdded(path)) {
        return true;
    }
    // A negative id means failure; nothing is recorded, so a later call tries again.
    if (QFontDatabase::addApplicationFont(path) < 0) {
        return false;
    }
    markAdded({path});
    return true;
}

void ShippedFaces::markAdded(const QStringList &paths) {
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // The property yields a copy, so the list is written back whole.
        QStringList added = addedFaces();
        added.append(paths);
        app->setProperty(kAddedFaces, added);
    }
}
