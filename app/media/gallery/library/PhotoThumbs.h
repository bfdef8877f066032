#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

#include "media/gallery/library/PhotoLibrary.h"

namespace PhotoThumbs {
// JPEG bytes of the file cropped to fill size, read at that size (not decoded whole).
// Videos get a plain frame with a play mark, since no frame is decoded here; audio and
// other items none. Safe on any thread.
std::optional<QByteArray> render(const QString &path, AssetType type, const QSize &size,
                                 int quality);
// The kind of a file by its content type.
AssetType typeOf(const QString &path);
}  // namespace PhotoThumbs
