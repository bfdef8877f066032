/*
 * Two calculations without stored state: one merges a returned selection into the present entries
 * by file name, the other turns a point into a grid index.
 */
#include "media/gallery/library/GallerySelection.h"

#include <QSet>

#include <cmath>

namespace {
QString nameOf(const QString &path) {
    return path.section(QLatin1Char('/'), -1);
}
}  // namespace

GalleryReconciliation reconcileGallerySelection(const QList<MediaItem> &entries,
                                                const QList<MediaItem> &returned) {
    QSet<QString> returnedNames;
    for (const MediaItem &item : returned) {
        if (item.file) {
            returnedNames.insert(nameOf(*item.file));
        }
    }
    GalleryReconciliation result;
    QSet<QString> keptNames;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const MediaItem &entry = entries.at(i);
        // Only names are compared, so a file returned from another folder still keeps its entry.
        // Entries sharing a returned name are all kept.
        if (!entry.file || returnedNames.contains(nameOf(*entry.file))) {
            result.kept.append(int(i));
            if (entry.file) {
                keptNames.insert(nameOf(*entry.file));
            }
        }
    }
    for (const MediaItem &item : returned) {
        if (!item.file) {
            result.added.append(item);
            continue;
        }
        const QString name = nameOf(*item.file);
        // Names added here join the kept ones, which drops later repeats.
        if (!keptNames.contains(name)) {
            keptNames.insert(name);
            result.added.append(item);
        }
    }
    result.changed = result.kept.size() != entries.size() || !result.added.isEmpty();
    return result;
}

std::optional<int> galleryIndexAt(const QPointF &point, qreal width, qreal scrollOffset,
                                  int itemCount) {
    if (width <= 0 || point.x() < 0 || point.x() > width) {
        return std::nullopt;
    }
    const qreal y = point.y() + scrollOffset;
    if (y < 0) {
        return std::nullopt;
    }
    // Three gaps of 2 take 6 from the width. At width 406 a cell is 100 and the pitch 102, so x
    // 205 and y 110 give column 2, row 1, index 6. A point in a gap counts for the cell before it.
    const qreal pitch = (width - 6) / 4 + 2;
    const int column = qBound(0, int(std::floor(point.x() / pitch)), 3);
    const int row = int(std::floor(y / pitch));
    if (row < 0) {
        return std::nullopt;
    }
    const int index = row * 4 + column;
    // The last row may be partly filled, so a point past its last item gives none.
    if (index < 0 || index >= itemCount) {
        return std::nullopt;
    }
    return index;
}
