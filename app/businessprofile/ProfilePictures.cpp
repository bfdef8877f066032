/*
 * Lets the user pick photos and videos, shrinks the photos into temporary copies and draws square
 * previews. The default picker opens the file dialog, runs reencode over the paths on a pool
 * thread and posts the list back to the application's thread. release deletes such a copy by its
 * path. ProfileThumbnail reads its picture in the constructor, through a cache shared by the
 * tiles, so painting does no file access.
 */
#include "businessprofile/ProfilePictures.h"

#include <QCache>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUuid>

#include "core/base/PrivateTemp.h"
#include "core/theme/MaterialIcons.h"
#include "ui/NoticeHost.h"
#include "ui/ScreenNotices.h"

namespace ProfilePictures {

// Judges by the suffix alone, ignoring case, and does not open the file: "CLIP.MP4" counts as a
// video.
bool isVideoFile(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("mp4") || suffix == QLatin1String("mov") ||
           suffix == QLatin1String("avi");
}

// Without a window for the context, the text is dropped silently.
void showSnackBar(QWidget *context, const QString &text, int durationMs) {
    if (QWidget *window = noticeWindowFor(context)) {
        NoticeHost::forWindow(window)->showSnackBar(text, QColor(), durationMs, false);
    }
}

namespace {

QString reencodeFolder() {
    return privatetemp::runFolder(QStringLiteral("photos"));
}

}  // namespace

// reencode may hand back the picked path itself, so the parent folder is compared before anything
// is deleted. A file in a subfolder does not match.
void release(const QString &path) {
    const QFileInfo file(path);
    if (file.absoluteDir() == QDir(reencodeFolder())) {
        QFile::remove(file.absoluteFilePath());
    }
}

// Falls back to the original path with no size for videos, unreadable pictures and failed writes.
// A size is present only when a new copy was written, which lets the caller tell the two apart.
PickedFile reencode(const QString &path, int maxWidth, int quality) {
    if (isVideoFile(path)) {
        return {path, std::nullopt};
    }
    QImageReader reader(path);
    // Must be set before read: it applies the stored orientation, so the width tested below is
    // that of the upright picture.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        return {path, std::nullopt};
    }
    // Pictures are shrunk but never enlarged: with maxWidth 1000, 4000x3000 becomes 1000x750 and
    // 800x600 keeps its size.
    if (image.width() > maxWidth) {
        image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    }
    const QString folder = reencodeFolder();
    if (folder.isEmpty()) {
        return {path, std::nullopt};
    }
    // PNG stays PNG, which preserves transparency; other pictures are written as JPEG.
    const bool png =
        QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    const QString out =
        QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) +
                              (png ? QStringLiteral(".png") : QStringLiteral(".jpg")));
    QImageWriter writer(out, png ? "png" : "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image)) {
        return {path, std::nullopt};
    }
    return {out, QFileInfo(out).size()};
}

// Returns a reference to the one stored function, so assigning to it replaces the picker for later
// callers.
PickFiles &pickFiles() {
    static PickFiles pick = [](QWidget *context, int maxWidth, int quality,
                               std::function<void(QList<PickedFile>)> done) {
        const QStringList paths = QFileDialog::getOpenFileNames(
            context, QStringLiteral("Photos"),
            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
            QStringLiteral("Pictures and videos (*.png *.jpg *.jpeg *.mp4 *.mov *.avi)"));
        // Cancelling answers at once with an empty list, before the picker returns; a real choice
        // answers later.
        if (paths.isEmpty()) {
            done({});
            return;
        }
        // The answer goes back to the UI thread, where done was made.
        auto answer = std::make_shared<std::function<void(QList<PickedFile>)>>(std::move(done));
        // Decoding and scaling large photos would block the interface, so they run on the pool.
        // The files are handled one after another, which keeps the order of the choice.
        QThreadPool::globalInstance()->start([paths, maxWidth, quality, answer] {
            QList<PickedFile> files;
            for (const QString &path : paths) {
                files << reencode(path, maxWidth, quality);
            }
            // The queued call runs in the application object's thread. It is not tied to the
            // context widget, which may be gone by then, so done has to guard what it touches.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [answer, files] { (*answer)(files); },
                Qt::QueuedConnection);
        });
    };
    return pick;
}

}  // namespace ProfilePictures

ProfileThumbnail::ProfileThumbnail(const QString &path, int size, qreal radius, QWidget *parent)
    : QWidget(parent), m_size(size), m_radius(radius), m_video(ProfilePictures::isVideoFile(path)) {
    setFixedSize(size, size);
    if (m_video) {
        return;
    }
    // The pages rebuild their strips on every change: a tile already read is kept.
    static QCache<QString, QImage> kept(64);
    const QFileInfo file(path);
    // Modification time and file size are part of the key, so a file rewritten under the same path
    // is read again instead of showing its old tile.
    const QString key = path + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') +
                        QString::number(file.lastModified().toMSecsSinceEpoch()) +
                        QLatin1Char('|') + QString::number(file.size());
    if (const QImage *held = kept.object(key)) {
        m_picture = QPixmap::fromImage(*held);
        return;
    }
    // Read at the tile's size only: a photo of several megapixels stays out of memory.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    const qreal dpr = devicePixelRatioF();
    const int side = qRound(size * dpr);
    if (full.isValid() && full.width() > 0 && full.height() > 0) {
        // Expanding makes both sides at least side, which still holds after a quarter turn. For
        // size 80 at ratio 2, side is 160 and a 4000x3000 photo is decoded at 213x160.
        reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatioByExpanding));
    }
    const QImage image = reader.read();
    if (!image.isNull()) {
        const QImage cover =
            image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Cuts the middle square: with a width of 213 and a side of 160, the cut starts at x = 26.
        auto *square = new QImage(
            cover.copy((cover.width() - side) / 2, (cover.height() - side) / 2, side, side));
        square->setDevicePixelRatio(dpr);
        m_picture = QPixmap::fromImage(*square);
        // The cache takes ownership of square and may delete it when later tiles push it out, so
        // the pixmap is made first. Failed reads are not stored and are tried again by the next
        // tile.
        kept.insert(key, square);
    }
}

void ProfileThumbnail::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), m_radius, m_radius);
    // The clip is set before any drawing, so the grey grounds and the photo all get the rounded
    // corners.
    painter.setClipPath(clip);
    const auto glyph = [&painter, this](const QString &name, int size, const QColor &colour) {
        painter.setFont(MaterialIcons::font(size));
        painter.setPen(colour);
        painter.drawText(rect(), Qt::AlignCenter, QString(MaterialIcons::codepoint(name)));
    };
    if (m_video) {
        painter.fillRect(rect(), QColor(0xE0, 0xE0, 0xE0));
        // The order matters: the smaller white arrow is drawn over the grey camera.
        glyph(QStringLiteral("videocam"), 48, QColor(0x9E, 0x9E, 0x9E));
        glyph(QStringLiteral("play_arrow"), 40, Qt::white);
    } else if (m_picture.isNull()) {
        painter.fillRect(rect(), QColor(0xE0, 0xE0, 0xE0));
        glyph(QStringLiteral("broken_image"), m_size / 2, QColor(0xE5, 0x39, 0x35));
    } else {
        painter.drawPixmap(rect(), m_picture);
    }
}
