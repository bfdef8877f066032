/*
 * Writes edited copies of a picture as new PNG files and leaves the source file as it is.
 * Flattening reads the picture upright, scales it to the output size, then draws the strokes and
 * the texts over it through the same painter. Cropping keeps the full resolution and copies out
 * one rectangle. Both return none on failure.
 */
#include "media/editor/EditorFlatten.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>

#include <cmath>

#include "core/base/PrivateTemp.h"
#include "engine/LogCategory.h"
#include "media/editor/EditorRules.h"
#include "media/editor/StrokesPainter.h"
#include "media/editor/TextPainter.h"

TANDIRO_LOGGING_CATEGORY(lcEditor, "tandiro.media.editor")

namespace EditorFlatten {

QSize flattenedSize(const QSize &source) {
    // Guards the division below; the empty size tells the caller there is no output.
    if (source.width() <= 0) {
        return {};
    }
    // A source of 3200 × 2400 gets the factor 0.5 and becomes 1600 × 1200; one 1000 wide keeps the
    // factor 1.
    const qreal s = qMin(1.0, 1600.0 / source.width());
    // Very flat pictures could round to a height of 0: 8000 × 2 gives 0.4, which is raised to 1.
    return {qMax(1, int(std::lround(source.width() * s))),
            qMax(1, int(std::lround(source.height() * s)))};
}

namespace {

QString tempPath(const QString &stem, const QString &suffix) {
    return privatetemp::newFile(stem, suffix);
}

}  // namespace

std::optional<QString> _flattenEntry(const QString &file, const std::optional<QSizeF> &canvasSize,
                                     const QList<Stroke> &strokes, const QList<TextItem> &texts) {
    if (file.isEmpty() || (strokes.isEmpty() && texts.isEmpty())) {
        return std::nullopt;
    }
    if (!canvasSize || canvasSize->width() <= 0) {
        qCDebug(lcEditor) << "Flatten skipped: canvasSize not ready";
        return std::nullopt;
    }
    QImageReader reader(file);
    // Applies the orientation stored in the file, so the size and the pixels are those of the
    // upright picture.
    reader.setAutoTransform(true);
    const QImage source = reader.read();
    if (source.isNull()) {
        qCDebug(lcEditor).noquote() << "Flatten error: " + reader.errorString();
        return std::nullopt;
    }
    const QSize out = flattenedSize(source.size());
    QImage canvas(out, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved.
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(QRect(QPoint(0, 0), out), source);
        // Converts canvas units to output pixels. With a canvas 400 wide and an output of 1600 the
        // factor is 4, so a stroke of width 7 becomes 28 px.
        const qreal factor = out.width() / canvasSize->width();
        p.scale(factor, factor);
        StrokesPainter::paint(p, strokes);
        for (const TextItem &item : texts) {
            // Takes the unscaled canvas width, because the painter's scale already applies and the
            // lines must wrap in canvas units.
            TextPainter::paint(p, item, canvasSize->width());
        }
    }
    const QString path = tempPath(QStringLiteral("edited"), QStringLiteral("png"));
    if (path.isEmpty() || !canvas.save(path, "PNG")) {
        // A failed save can leave a partial file behind.
        QFile::remove(path);
        qCDebug(lcEditor) << "Flatten failed: the picture could not be written";
        return std::nullopt;
    }
    qCDebug(lcEditor).noquote() << QStringLiteral("Flattened %1x%2 → %3 MB")
                                       .arg(out.width())
                                       .arg(out.height())
                                       .arg(QFileInfo(path).size() / 1048576.0, 0, 'f', 2);
    return path;
}

std::optional<QString> cropToCopy(const QString &file, const QRect &area) {
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage source = reader.read();
    // The area is in pixels of the upright picture. Parts outside are cut off: x 900 with width
    // 200 on a picture 1000 wide keeps 100 px.
    const QRect kept = area.intersected(source.rect());
    if (source.isNull() || kept.isEmpty()) {
        return std::nullopt;
    }
    const QString path = tempPath(QStringLiteral("cropped"), QStringLiteral("png"));
    if (path.isEmpty() || !source.copy(kept).save(path, "PNG")) {
        QFile::remove(path);
        return std::nullopt;
    }
    return path;
}

}  // namespace EditorFlatten
