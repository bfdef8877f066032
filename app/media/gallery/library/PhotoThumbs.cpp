#include "media/gallery/library/PhotoThumbs.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

namespace PhotoThumbs {

AssetType typeOf(const QString &path) {
    static const QMimeDatabase mimes;
    const QString name = mimes.mimeTypeForFile(path).name();
    if (name.startsWith(QLatin1String("image/"))) {
        return AssetType::image;
    }
    if (name.startsWith(QLatin1String("video/"))) {
        return AssetType::video;
    }
    if (name.startsWith(QLatin1String("audio/"))) {
        return AssetType::audio;
    }
    // A file whose type cannot be told gets the name application/octet-stream and ends here too.
    return AssetType::other;
}

namespace {

QImage videoFrame(const QSize &size) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(QColor(0x1F, 0x2C, 0x34));
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    // For a 200x100 frame the edge is 25, so the triangle spans x from 87.5 to 112.5 around the
    // centre.
    const qreal edge = qMin(size.width(), size.height()) / 4.0;
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    QPainterPath play;
    play.moveTo(c + QPointF(-edge / 2, -edge / 2));
    play.lineTo(c + QPointF(edge / 2, 0));
    play.lineTo(c + QPointF(-edge / 2, edge / 2));
    play.closeSubpath();
    p.fillPath(play, QColor(255, 255, 255, 200));
    return frame;
}

QImage readCropped(const QString &path, const QSize &size) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize whole = reader.size();
    if (!whole.isValid() || whole.isEmpty()) {
        return reader.read();  // formats that do not tell their size up front
    }
    const QImage::Format format = reader.imageFormat();
    if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB) {
        // A 1-bit picture shrunk while it is read keeps single pixels, a hatch of its two
        // colours: it is decoded into its colours first and shrunk smoothly from them.
        const QImage decoded = reader.read().convertToFormat(QImage::Format_ARGB32);
        if (decoded.isNull()) {
            return decoded;
        }
        const QImage filled =
            decoded.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        return filled.copy(QRect(
            QPoint((filled.width() - size.width()) / 2, (filled.height() - size.height()) / 2),
            size));
    }
    // Scaled so the smaller side fills, then the middle cut out.
    const QSize scaled = whole.scaled(size, Qt::KeepAspectRatioByExpanding);
    // A 4000x3000 picture asked for at 200x200 is scaled to 266x200 and the clip starts at x = 33.
    reader.setScaledSize(scaled);
    reader.setScaledClipRect(QRect(
        QPoint((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2), size));
    return reader.read();
}

}  // namespace

std::optional<QByteArray> render(const QString &path, AssetType type, const QSize &size,
                                 int quality) {
    if (!size.isValid() || size.isEmpty()) {
        return std::nullopt;
    }
    QImage image;
    if (type == AssetType::image) {
        image = readCropped(path, size);
        // The size can still differ: a format without an up-front size comes back whole, and a
        // picture turned by its orientation tag can have width and height swapped, since the turn
        // is applied after scaling and clipping.
        if (!image.isNull() && image.size() != size) {
            image = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                        .copy(QRect(QPoint(0, 0), size));
        }
    } else if (type == AssetType::video) {
        image = videoFrame(size);
    }
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so the pixels are made opaque before saving.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", quality)) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace PhotoThumbs
