#pragma once

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

#include "core/base/MediaItem.h"

// How the viewer takes the picker's new selection. A file's name is what follows its last
// "/". Entries without a file, and those whose name came back, are kept in order; returned
// items not yet there are added, each name once.
struct GalleryReconciliation {
    QList<int> kept;         // indexes of the entries kept
    QList<MediaItem> added;  // new entries, after the kept ones
    bool changed = false;    // something was removed or added
};

GalleryReconciliation reconcileGallerySelection(const QList<MediaItem> &entries,
                                                const QList<MediaItem> &returned);

// The cell of a 4-column grid of square cells (spacing 2) under a point in the grid's own
// coordinates, none outside the loaded items.
std::optional<int> galleryIndexAt(const QPointF &point, qreal width, qreal scrollOffset,
                                  int itemCount);
