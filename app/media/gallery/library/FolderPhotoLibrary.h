#pragma once

#include <QHash>
#include <QStringList>

#include <memory>

#include "media/gallery/library/PhotoLibrary.h"

// The photo library of this desktop: the user's Pictures and Videos folders. Each folder
// holding pictures or videos is an album (its id is its path), and "__recent__" holds every
// item; items are newest first. The folders are scanned and thumbnails made on the thread
// pool, so the UI never waits on the disk. Access is always granted.
class FolderPhotoLibrary final : public PhotoLibrary {
    Q_OBJECT
public:
    // The roots default to the Pictures and Videos locations.
    explicit FolderPhotoLibrary(QStringList roots = {}, QObject *parent = nullptr);

    static QString allItemsId() { return QStringLiteral("__recent__"); }

    void requestAccess(Completion<PhotoAccess> done) override;
    void openSettings() override;
    void listAlbums(bool videosOnly, Completion<std::optional<QList<PhotoAlbum>>> done) override;
    void readItems(const PhotoAlbum &album, int start, int end,
                   Completion<std::optional<QList<PhotoAsset>>> done) override;
    void countItems(const PhotoAlbum &album, Completion<std::optional<int>> done) override;
    void thumbnail(const PhotoAsset &asset, const QSize &size, int quality,
                   Completion<std::optional<QByteArray>> done) override;
    void thumbnailOfSize(const PhotoAsset &asset, int edge,
                         Completion<std::optional<QByteArray>> done) override;
    void fileOf(const PhotoAsset &asset, Completion<std::optional<QString>> done) override;

    struct Index {
        QList<PhotoAlbum> albums;
        QHash<QString, QList<PhotoAsset>> items;  // by album id
    };

private:
    // Runs then with the latest scan, scanning first when there is none.
    void withIndex(std::function<void(const std::shared_ptr<const Index> &)> then);
    void scan(std::function<void(const std::shared_ptr<const Index> &)> then);

    QStringList m_roots;
    std::shared_ptr<const Index> m_index;
};
