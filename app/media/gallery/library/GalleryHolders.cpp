/*
 * Ties the picker's parts to one library and makes itself their parent, so they are deleted with
 * it.
 */
#include "media/gallery/library/GalleryHolders.h"

GalleryHolders::GalleryHolders(PhotoLibrary *library, QObject *parent)
    : QObject(parent),
      m_library(library),
      m_albums(new AlbumsNotifier(library, this)),
      m_selection(new GalleryStateController(this)) {}

AlbumAssetsNotifier *GalleryHolders::assetsOf(const QString &key) {
    // A new key gets a null entry here, and the reference lets the new loader be stored in it
    // directly.
    AlbumAssetsNotifier *&notifier = m_assets[key];
    if (notifier == nullptr) {
        notifier = new AlbumAssetsNotifier(m_library, this);
    }
    return notifier;
}

void GalleryHolders::setAccess(PhotoAccess access) {
    if (access != m_access) {
        m_access = access;
        Q_EMIT accessChanged();
    }
}
