/*
 * Builds the album list by asking the library for its albums and then, for each, running a chain
 * of three requests: first item, item count, cover thumbnail. The chains run side by side and
 * write into one shared Listing, and the last to end publishes the whole list at once. A
 * generation number taken at the start of each load keeps answers for an older load from changing
 * the state.
 */
#include "media/gallery/library/AlbumsNotifier.h"

#include <QPointer>

#include <memory>

namespace {

// One listing's albums, filled in as their answers come.
struct Listing {
    // One slot per album, at its place in the listing, so the published order doesn't depend on
    // which answers come first. A slot left empty drops its album.
    QList<std::optional<AlbumWrapper>> found;
    // Albums whose chain hasn't ended. Every path through a chain must call finishOne exactly
    // once, or the list is never published or comes too early.
    int pending = 0;
};

}  // namespace

AlbumsNotifier::AlbumsNotifier(PhotoLibrary *library, QObject *parent)
    : QObject(parent), m_library(library) {}

void AlbumsNotifier::loadAlbums(GalleryType type) {
    const int generation = ++m_generation;
    m_state = {};
    Q_EMIT changed();
    PhotoLibrary *library = m_library;
    m_library->listAlbums(
        type == GalleryType::forReels,
        Completion<std::optional<QList<PhotoAlbum>>>(this, [this, generation,
                                                            library](const std::optional<
                                                                     QList<PhotoAlbum>> &albums) {
            // On a failure or an empty listing the blank state published above stands, with no
            // second changed().
            if (!albums || albums->isEmpty() || generation != m_generation) {
                return;
            }
            auto listing = std::make_shared<Listing>();
            listing->found.resize(albums->size());
            listing->pending = int(albums->size());
            auto finishOne = [this, generation, listing] {
                // The count goes down even for a stale load. With three albums it goes 2, 1, 0,
                // and just the last call goes on to publish.
                if (--listing->pending > 0 || generation != m_generation) {
                    return;
                }
                AlbumsState next;
                for (const auto &entry : listing->found) {
                    if (entry) {
                        next.albums.append(*entry);
                    }
                }
                m_state = next;
                Q_EMIT changed();
            };
            for (qsizetype i = 0; i < albums->size(); ++i) {
                const PhotoAlbum album = albums->at(i);
                // The end is exclusive, so this asks for the first item alone, which becomes the
                // cover.
                library->readItems(
                    album, 0, 1,
                    Completion<std::optional<QList<PhotoAsset>>>(this, [this, library, album, i,
                                                                        listing, finishOne](
                                                                           const std::optional<
                                                                               QList<PhotoAsset>>
                                                                               &first) {
                        // An unreadable or empty album is left out but still counted as finished.
                        if (!first || first->isEmpty()) {
                            finishOne();
                            return;
                        }
                        const PhotoAsset cover = first->first();
                        library->countItems(
                            album,
                            Completion<std::optional<int>>(this, [this, library, album, cover, i,
                                                                  listing, finishOne](
                                                                     const std::optional<int>
                                                                         &count) {
                                // Audio and other items have no thumbnail, so an album with such a
                                // cover is left out without asking for one.
                                if (!count || cover.type == AssetType::audio ||
                                    cover.type == AssetType::other) {
                                    finishOne();
                                    return;
                                }
                                library->thumbnail(
                                    cover, QSize(250, 250), 80,
                                    Completion<std::optional<
                                        QByteArray>>(this, [album, count, i, listing,
                                                            finishOne](
                                                               const std::optional<QByteArray>
                                                                   &bytes) {
                                        if (bytes && !bytes->isEmpty()) {
                                            // The count was checked before the thumbnail was
                                            // requested, so reading it here is valid.
                                            listing->found[i] = AlbumWrapper{album, *count, *bytes};
                                        }
                                        finishOne();
                                    }));
                            }));
                    }));
            }
        }));
}
