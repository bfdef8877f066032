#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>

#include "media/gallery/library/PhotoLibrary.h"

// An in-memory library. Answers come on the next turn of the event loop, or, when held,
// only when the test lets them go, so a test can make them arrive out of order.
class FakePhotoLibrary final : public PhotoLibrary {
    Q_OBJECT
public:
    using PhotoLibrary::PhotoLibrary;

    // An album of count items named "<album>-<i>.jpg"; isVideo picks which are videos.
    void addAlbum(const QString &id, int count, bool isAll = false,
                  std::function<bool(int)> isVideo = {});
    void addAlbumItems(const QString &id, const QList<PhotoAsset> &items, bool isAll = false);

    PhotoAccess accessLevel = PhotoAccess::authorised;
    bool hold = false;
    int reads = 0;       // readItems calls
    int listings = 0;    // listAlbums calls
    int thumbnails = 0;  // thumbnail calls
    int settingsOpened = 0;
    QSet<QString> missingFiles;  // ids fileOf answers none for
    void releaseAll();
    qsizetype held() const { return m_held.size(); }

    void requestAccess(Completion<PhotoAccess> done) override;
    void openSettings() override { ++settingsOpened; }
    void listAlbums(bool videosOnly, Completion<std::optional<QList<PhotoAlbum>>> done) override;
    void readItems(const PhotoAlbum &album, int start, int end,
                   Completion<std::optional<QList<PhotoAsset>>> done) override;
    void countItems(const PhotoAlbum &album, Completion<std::optional<int>> done) override;
    void thumbnail(const PhotoAsset &asset, const QSize &size, int quality,
                   Completion<std::optional<QByteArray>> done) override;
    void thumbnailOfSize(const PhotoAsset &asset, int edge,
                         Completion<std::optional<QByteArray>> done) override;
    void fileOf(const PhotoAsset &asset, Completion<std::optional<QString>> done) override;

private:
    void answer(std::function<void()> reply);

    QList<PhotoAlbum> m_albums;
    QHash<QString, QList<PhotoAsset>> m_items;
    QList<std::function<void()>> m_held;
};
