/*
 * Checks a picture or video file and copies it into the album's folder, which is made on demand.
 * Pictures must decode completely, while videos only have to exist as files; both then share one
 * copy routine that finds a free name.
 */
#include "core/shell/PictureAlbum.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QStandardPaths>

#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcPictureAlbum, "tandiro.shell.album")

namespace {

bool copyIntoAlbum(const QString &file, const QString &target) {
    if (!QDir().mkpath(target)) {
        qCWarning(lcPictureAlbum).noquote() << "cannot make" << target;
        return false;
    }
    const QFileInfo source(file);
    QString name = source.fileName();
    // If photo.jpg is taken, photo (2).jpg is tried next, then photo (3).jpg, until a name is
    // free.
    for (int n = 2; QFileInfo::exists(QDir(target).filePath(name)); ++n) {
        name =
            QStringLiteral("%1 (%2).%3").arg(source.completeBaseName()).arg(n).arg(source.suffix());
    }
    const QString path = QDir(target).filePath(name);
    // QFile::copy refuses an existing target, so a file that appears after the name check is not
    // overwritten.
    if (!QFile::copy(file, path)) {
        qCWarning(lcPictureAlbum).noquote() << "cannot copy into" << path;
        return false;
    }
    return true;
}

}  // namespace

namespace PictureAlbum {

QString folder(const QString &album) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)).filePath(album);
}

bool savePicture(const QString &file, const QString &album) {
    // The name says nothing: a PDF called x.jpg must not land among the pictures.
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    // canRead looks only at the start of the data; decoding the image as well rejects a damaged
    // file whose header is intact.
    if (!reader.canRead() || reader.read().isNull()) {
        qCDebug(lcPictureAlbum).noquote() << "not a picture:" << file;
        return false;
    }
    return copyIntoAlbum(file, folder(album));
}

QString videoFolder(const QString &album) {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation)).filePath(album);
}

bool saveVideo(const QString &file, const QString &album) {
    if (!QFileInfo(file).isFile()) {
        qCDebug(lcPictureAlbum).noquote() << "no such video:" << file;
        return false;
    }
    return copyIntoAlbum(file, videoFolder(album));
}

}  // namespace PictureAlbum
