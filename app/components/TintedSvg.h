#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// A vector picture drawn at a size, every visible pixel in one colour; a null image
// when the file cannot be read.
QImage tintedSvg(const QString &path, QSizeF size, const QColor &color, qreal devicePixelRatio);
// The picture's own size, or an empty size when it cannot be read.
QSizeF svgNaturalSize(const QString &path);
