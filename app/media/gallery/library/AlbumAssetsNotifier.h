/*
 * Pages through a single album of a PhotoLibrary and shows the result as one AlbumAssetsState,
 * read through state() and announced by changed(). The page helpers are handed the load token
 * along with their counts, so an answer can be matched to the load that asked for it.
 */
#pragma once

#include <QObject>

#include <optional>

#include "core/base/GalleryType.h"
#include "media/gallery/library/AlbumRecords.h"

// The items of one album, page by page: 80 first, then 120 at a time. Every page read,
// thumbnail prefetch and publication belongs to one load; a newer load silences the older.
class AlbumAssetsNotifier final : public QObject {
    Q_OBJECT
public:
    // In the half-open ranges of readItems, a first page covers items 0 to 79 and the next one
    // items 80 to 199.
    static constexpr int firstPage = 80;
    static constexpr int nextPage = 120;
    static constexpr int prefetchDelayMs = 120;
    static constexpr int prefetchWorkers = 4;
    static constexpr int thumbEdge = 250;

    explicit AlbumAssetsNotifier(PhotoLibrary *library, QObject *parent = nullptr);

    const AlbumAssetsState &state() const { return m_state; }
    quint64 loadToken() const { return m_loadToken; }
    int offset() const { return m_offset; }
    bool moreAvailable() const { return m_moreAvailable; }
    bool fetchingMore() const { return m_fetchingMore; }
    const std::optional<PhotoAlbum> &album() const { return m_album; }

    void loadAssets(const PhotoAlbum &album, GalleryType type);
    void loadMore();

Q_SIGNALS:
    void changed();

private:
    using Page = std::optional<QList<AssetWrapper>>;
    void _fetchNext(int count, quint64 token, Completion<Page> done);
    void _prefetchThumbs(const QList<AssetWrapper> &items, quint64 token);
    void firstPages(quint64 token, int count);
    void morePages(quint64 token);
    void publish(AlbumAssetsState next);

    PhotoLibrary *m_library;
    AlbumAssetsState m_state;
    quint64 m_loadToken = 0;  // 0: none
    std::optional<PhotoAlbum> m_album;
    std::optional<GalleryType> m_galleryType;
    int m_offset = 0;
    // True before the first load, in step with the default hasMore of AlbumAssetsState.
    bool m_moreAvailable = true;
    bool m_fetchingMore = false;
};
