#include "home/scanner/MediaDevices.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

#include "engine/LogCategory.h"
#include "engine/ModulePath.h"

TANDIRO_LOGGING_CATEGORY(lcMediaDevices, "tandiro.scanner.media")

namespace MediaDevices {

QString &moduleFolder() {
    static QString folder;
    return folder;
}

void setModuleFolder(const QString &folder) {
    moduleFolder() = folder;
}

MediaBackend *backend() {
    static MediaBackend *const loaded = []() -> MediaBackend * {
        using Entry = MediaBackend *(*)();
        // GStreamer lists the cameras and, with its plugin packages, records; Qt reads the
        // choice once, when the module first reaches Qt Multimedia. A user's own choice stays.
        if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) {
            qputenv("QT_MEDIA_BACKEND", "gstreamer");
        }
        const QString place = engine::modulePath(QStringLiteral("tandiro_media"), moduleFolder());
        if (!place.isEmpty()) {
            // Never unloaded: the objects it hands out run its code until the process ends.
            // The handle may go: a library stays loaded unless unload() is called.
            QLibrary library(place);
            if (const auto entry =
                    reinterpret_cast<Entry>(library.resolve("tandiro_media_backend"))) {
                return entry();
            }
        }
        qCInfo(lcMediaDevices) << "no media module: no camera and no scan sound";
        return nullptr;
    }();
    return loaded;
}

}  // namespace MediaDevices
