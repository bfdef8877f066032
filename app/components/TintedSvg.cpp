/*
 * Renders an SVG file into a one-colour image, or reports its default size; each call loads the
 * file anew.
 */
#include "components/TintedSvg.h"

#include <QPainter>
#include <QSvgRenderer>

QImage tintedSvg(const QString &path, QSizeF size, const QColor &color, qreal dpr) {
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || size.isEmpty()) {
        return {};
    }
    // A 24 by 24 size at ratio 2 gives 48 by 48 pixels.
    QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter);
        // SourceIn keeps the drawn alpha and replaces its colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    // Set after painting, so the painter works in raw pixels.
    image.setDevicePixelRatio(dpr);
    return image;
}

QSizeF svgNaturalSize(const QString &path) {
    QSvgRenderer renderer(path);
    return renderer.isValid() ? QSizeF(renderer.defaultSize()) : QSizeF();
}
