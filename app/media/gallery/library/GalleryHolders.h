#pragma once

#include <QHash>
#include <QObject>

#include "media/gallery/library/AlbumAssetsNotifier.h"
#include "media/gallery/library/AlbumsNotifier.h"
#include "media/gallery/library/GalleryStateController.h"

// What one opening of the picker holds: the album list, one item loader per album id (or
// "__recent__"), the selection and the access level. Made with the picker and released
// with it, so nothing of a selection outlives it.
class GalleryHolders final : public QObject {
    Q_OBJECT
public:
    explicit GalleryHolders(PhotoLibrary *library, QObject *parent = nullptr);

    static QString recentKey() { return QStringLiteral("__recent__"); }

    PhotoLibrary *library() const { return m_library; }
    AlbumsNotifier *albums() const { return m_albums; }
    GalleryStateController *selection() const { return m_selection; }
    // Made on first use; screens of the same album share it.
    AlbumAssetsNotifier *assetsOf(const QString &key);

    PhotoAccess access() const { return m_access; }
    void setAccess(PhotoAccess access);

Q_SIGNALS:
    void accessChanged();

private:
    PhotoLibrary *m_library;
    AlbumsNotifier *m_albums;
    GalleryStateController *m_selection;
    QHash<QString, AlbumAssetsNotifier *> m_assets;
    PhotoAccess m_access = PhotoAccess::denied;
};
