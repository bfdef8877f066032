/*
 * Builds the media paths as plain strings, each level from the one above it. Function-local
 * statics hold the results, so the returned references stay valid for the run and a documents
 * location that changes later is not picked up.
 */
#include "core/base/Directories.h"

#include <QStandardPaths>

namespace {

// The user's documents folder and the application's own folder in it.
QString storageRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
const QString kAppFolder = QStringLiteral("Tandiro");

// The suffix brings its own leading slash, as none is added here.
QString media(const char *suffix) {
    return Directories::mainMediaDir() + QLatin1String(suffix);
}

}  // namespace

const QString &Directories::mainDir() {
    static const QString value = storageRoot() + QLatin1Char('/') + kAppFolder;
    return value;
}

const QString &Directories::mainMediaDir() {
    static const QString value = mainDir() + QStringLiteral("/Media");
    return value;
}

// Each generated function has a static of its own; fileSentDir, for one, gives
// "<documents>/Tandiro/Media/Documents/Sent".
#define TANDIRO_MEDIA_DIR(name, suffix)             \
    const QString &Directories::name() {            \
        static const QString value = media(suffix); \
        return value;                               \
    }

TANDIRO_MEDIA_DIR(fileMainDir, "/Documents")
TANDIRO_MEDIA_DIR(fileSentDir, "/Documents/Sent")
TANDIRO_MEDIA_DIR(audiomainDir, "/Audio")
TANDIRO_MEDIA_DIR(audioSentDir, "/Audio/Sent")
TANDIRO_MEDIA_DIR(videoDirPath, "/Videos")
TANDIRO_MEDIA_DIR(videoSentDirPath, "/Videos/Sent")
TANDIRO_MEDIA_DIR(imagesDirPath, "/Images")
TANDIRO_MEDIA_DIR(imagesSentDirPath, "/Images/Sent")
TANDIRO_MEDIA_DIR(thumbnailsDirPath, "/Images/.Thumbnails")

#undef TANDIRO_MEDIA_DIR
