#pragma once

#include <QList>
#include <QStringList>

#include <optional>

#include "core/async/Completion.h"
#include "core/base/MediaItem.h"

class QWidget;

// Registers the picker behind ScreenKey::Gallery.
void registerGalleryScreens();

namespace GalleryRoad {
// The viewer's road to add more: the picker opened under "/galleryAddMore" for chat use with
// the viewer's files preselected; done gets the complete new selection, or none when the
// picker was closed without one.
void openGallery(QWidget *viewer, const QStringList &preselectedPaths, bool default_close,
                 Completion<std::optional<QList<MediaItem>>> done);
}  // namespace GalleryRoad
