/*
 * Resolves three folder paths once and keeps them in a single Paths record held by the application
 * container. init() has to succeed before the getters are useful: until then they return null
 * strings and initialised() is false.
 */
#include "storage/DeviceStorage.h"

#include <QDir>
#include <QStandardPaths>

#include "core/base/Directories.h"
#include "core/container/ProviderContainer.h"

namespace {

struct Paths {
    bool set = false;
    QString documents;
    QString temporary;
    QString media;
};

const Provider<Paths> devicePaths{"deviceStorage"};

Paths &paths() {
    return *appContainer().read(devicePaths);
}

}  // namespace

bool DeviceStorage::init(QString *error) {
    Paths &p = paths();
    if (p.set) {
        if (error != nullptr) {
            *error = QStringLiteral("the device folders are set already");
        }
        return false;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString media = Directories::mainMediaDir();
    // mkpath also succeeds when the folder already exists, so later starts pass here too.
    if (!QDir().mkpath(media)) {
        if (error != nullptr) {
            *error = QStringLiteral("the media folder %1 cannot be created").arg(media);
        }
        return false;
    }
    // Written only after the last step that can fail, so a failed init() leaves the record unset
    // and can be tried again.
    p.documents = documents;
    p.temporary = QDir::tempPath();
    p.media = media;
    p.set = true;
    return true;
}

bool DeviceStorage::initialised() {
    return paths().set;
}
QString DeviceStorage::documentsPath() {
    return paths().documents;
}
QString DeviceStorage::temporaryPath() {
    return paths().temporary;
}
QString DeviceStorage::mediaPath() {
    return paths().media;
}
