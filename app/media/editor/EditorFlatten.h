#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

#include "media/editor/EditorTypes.h"

namespace EditorFlatten {
// The output size: at most 1600 px wide, never enlarged, the height by the width's factor.
QSize flattenedSize(const QSize &source);
// A new PNG in the temporary folder with the strokes and texts burnt into the picture; none
// when the picture has no edits, was not laid out yet, or cannot be read or written.
std::optional<QString> _flattenEntry(const QString &file, const std::optional<QSizeF> &canvasSize,
                                     const QList<Stroke> &strokes, const QList<TextItem> &texts);
// A cropped copy of a picture in the temporary folder; none when it cannot be made.
std::optional<QString> cropToCopy(const QString &file, const QRect &area);
}  // namespace EditorFlatten
