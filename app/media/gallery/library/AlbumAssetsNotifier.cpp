/*
 * Loads an album page by page, keeps the items that suit the gallery type, and publishes each new
 * state through changed(). A load resets the paging fields and takes a new token; replies that
 * carry an older token are dropped. The first load and later ones share one fetch step, which
 * advances the offset and notes the album's end. Each page with kept items also starts a delayed
 * prefetch of thumbnails into the shared cache.
 */
#include "media/gallery/library/AlbumAssetsNotifier.h"

#include <QTimer>

#include <functional>
#include <memory>

#include "media/gallery/library/GalleryThumbCache.h"

namespace {
// Shared by all notifiers and raised before use, so the first token is 1 and loadMore can read 0
// as no load yet.
quint64 g_lastToken = 0;
}

AlbumAssetsNotifier::AlbumAssetsNotifier(PhotoLibrary *library, QObject *parent)
    : QObject(parent), m_library(library) {}

void AlbumAssetsNotifier::publish(AlbumAssetsState next) {
    // The state is stored before the signal, so listeners that read it get the new one.
    m_state = std::move(next);
    Q_EMIT changed();
}

void AlbumAssetsNotifier::loadAssets(const PhotoAlbum &album, GalleryType type) {
    m_album = album;
    m_galleryType = type;
    m_offset = 0;
    m_moreAvailable = true;
    m_fetchingMore = false;
    // From here on, replies to earlier loads no longer match and cannot mix another album's items
    // into this one.
    m_loadToken = ++g_lastToken;
    publish({});
    firstPages(m_loadToken, firstPage);
}

void AlbumAssetsNotifier::firstPages(quint64 token, int count) {
    _fetchNext(count, token, Completion<Page>(this, [this, token](const Page &page) {
                   if (token != m_loadToken) {
                       return;
                   }
                   if (!page) {
                       AlbumAssetsState failed = m_state;
                       failed.isLoading = false;
                       failed.hasMore = false;
                       publish(failed);
                       return;
                   }
                   // The filter may drop a whole page although the album goes on, for instance a
                   // page of photos only when reels want videos. Reading continues until something
                   // is kept or the end is reached.
                   if (page->isEmpty() && m_moreAvailable) {
                       firstPages(token, nextPage);
                       return;
                   }
                   publish({*page, false, false, m_moreAvailable});
               }));
}

void AlbumAssetsNotifier::loadMore() {
    // Lets one further load run at a time, and none past the end or before an album was chosen.
    if (m_fetchingMore || !m_moreAvailable || !m_album || m_loadToken == 0) {
        return;
    }
    // Set before publishing, so a listener that calls loadMore again from changed() is turned
    // away.
    m_fetchingMore = true;
    AlbumAssetsState next = m_state;
    next.loadingMore = true;
    publish(next);
    morePages(m_loadToken);
}

void AlbumAssetsNotifier::morePages(quint64 token) {
    _fetchNext(nextPage, token, Completion<Page>(this, [this, token](const Page &page) {
                   if (token != m_loadToken) {
                       m_fetchingMore = false;
                       return;
                   }
                   if (!page) {
                       AlbumAssetsState next = m_state;
                       next.loadingMore = false;
                       m_fetchingMore = false;
                       publish(next);
                       return;
                   }
                   // The loading flags stay set while an empty filtered page leads on to the next
                   // read, so listeners see one continuous load.
                   if (page->isEmpty() && m_moreAvailable) {
                       morePages(token);
                       return;
                   }
                   AlbumAssetsState next = m_state;
                   next.assets += *page;
                   next.loadingMore = false;
                   next.hasMore = m_moreAvailable;
                   m_fetchingMore = false;
                   publish(next);
               }));
}

void AlbumAssetsNotifier::_fetchNext(int count, quint64 token, Completion<Page> done) {
    m_library->readItems(
        *m_album, m_offset, m_offset + count,
        Completion<std::optional<QList<PhotoAsset>>>(
            this, [this, count, token, done](const std::optional<QList<PhotoAsset>> &items) {
                if (token != m_loadToken) {
                    // Completes even when stale, so the caller can run its own token check. The
                    // offset is left alone, as it now belongs to the newer load.
                    done(Page(QList<AssetWrapper>{}));
                    return;
                }
                if (!items) {
                    done(std::nullopt);
                    return;
                }
                // Counts the items read, not those kept: 80 read with 5 videos among them moves
                // the offset by 80, so the next read neither repeats nor skips any.
                m_offset += int(items->size());
                // A short page marks the end. An album whose size is an exact multiple needs one
                // more, empty read to find out.
                if (items->size() < count) {
                    m_moreAvailable = false;
                }
                QList<AssetWrapper> kept;
                for (const PhotoAsset &asset : *items) {
                    if (m_galleryType != GalleryType::forReels || asset.type == AssetType::video) {
                        kept.append({asset});
                    }
                }
                if (!kept.isEmpty()) {
                    _prefetchThumbs(kept, token);
                }
                done(Page(kept));
            }));
}

void AlbumAssetsNotifier::_prefetchThumbs(const QList<AssetWrapper> &items, quint64 token) {
    QTimer::singleShot(prefetchDelayMs, this, [this, items, token] {
        // Another album may have been opened during the delay.
        if (token != m_loadToken) {
            return;
        }
        // The workers share one counter, so each item is handled once.
        auto next = std::make_shared<qsizetype>(0);
        auto worker = std::make_shared<std::function<void()>>();
        // The worker holds itself only weakly, as a strong pointer inside its own function would
        // form a cycle and never be freed.
        std::weak_ptr<std::function<void()>> weakWorker = worker;
        *worker = [this, items, token, next, weakWorker] {
            // Cached items and other asset types are passed over in the loop; the first item that
            // needs a thumbnail sends a request and ends this run.
            while (token == m_loadToken && *next < items.size()) {
                const AssetWrapper &item = items.at((*next)++);
                const QString key = GalleryThumbCache::keyOf(item.asset.id, thumbEdge);
                if (GalleryThumbCache::instance().get(key)) {
                    continue;
                }
                if (item.asset.type != AssetType::image && item.asset.type != AssetType::video) {
                    continue;
                }
                // The pending request holds the worker strongly, which keeps it alive after the
                // timer's function has returned.
                auto self = weakWorker.lock();
                m_library->thumbnail(
                    item.asset, QSize(thumbEdge, thumbEdge), 80,
                    Completion<std::optional<QByteArray>>(
                        this, [this, key, token, self](const std::optional<QByteArray> &bytes) {
                            if (token != m_loadToken) {
                                return;
                            }
                            // A failed or empty thumbnail is not cached, but the worker still goes
                            // on to the next item.
                            if (bytes && !bytes->isEmpty()) {
                                GalleryThumbCache::instance().put(key, *bytes);
                            }
                            (*self)();
                        }));
                return;
            }
        };
        // Each start takes its own items from the shared counter, so at most prefetchWorkers
        // requests of this page are open at once.
        for (int i = 0; i < prefetchWorkers; ++i) {
            (*worker)();
        }
    });
}
