#pragma once

#include <QObject>

#include "core/base/GalleryType.h"
#include "media/gallery/library/AlbumRecords.h"

// The non-empty albums with their counts and 250 × 250 covers.
class AlbumsNotifier final : public QObject {
    Q_OBJECT
public:
    explicit AlbumsNotifier(PhotoLibrary *library, QObject *parent = nullptr);

    const AlbumsState &state() const { return m_state; }
    // Publishes an empty list, then the albums once every one has been looked at.
    void loadAlbums(GalleryType type);

Q_SIGNALS:
    void changed();

private:
    PhotoLibrary *m_library;
    AlbumsState m_state;
    int m_generation = 0;
};
