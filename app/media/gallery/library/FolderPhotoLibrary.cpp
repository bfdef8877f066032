/*
 * Serves the photo library from plain folders. A scan on the thread pool turns the roots into an
 * Index that isn't changed afterwards; listing albums makes a new one, while reading and counting
 * items use the latest and scan only if there is none. Item ids are file paths, so thumbnails and
 * file lookups work from the asset without the index. Answers are posted through the event loop,
 * which keeps the promise that they come after the call returns.
 */
#include "media/gallery/library/FolderPhotoLibrary.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>

#include "media/gallery/library/PhotoThumbs.h"

namespace {

// Runs work on the pool and hands its result to done on the UI thread.
template <class T>
void offThread(std::function<T()> work, Completion<T> done) {
    // The work runs on a pool thread and must not touch UI objects; done is called only after the
    // queued hop to the application's thread.
    QThreadPool::globalInstance()->start([work = std::move(work), done = std::move(done)] {
        T result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, result = std::move(result)] { done(result); },
            Qt::QueuedConnection);
    });
}

// Later on the UI thread, so callers never see an answer inside their own call.
template <class T>
void later(Completion<T> done, T value) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [done = std::move(done), value = std::move(value)] { done(value); }, Qt::QueuedConnection);
}

// A file met by the scan, with the folder and time needed for grouping and sorting; only the asset
// goes into the index.
struct Found {
    PhotoAsset asset;
    QString folder;
    QDateTime modified;
};

// Runs on a pool thread, so it uses nothing but its argument and the index it builds.
std::shared_ptr<const FolderPhotoLibrary::Index> scanRoots(const QStringList &roots) {
    QList<Found> found;
    QSet<QString> seen;
    for (const QString &root : roots) {
        // A root that is unset or isn't an existing folder adds nothing, and the others are still
        // scanned.
        if (root.isEmpty() || !QFileInfo(root).isDir()) {
            continue;
        }
        // Subfolders are entered, but linked folders are not, as FollowSymlinks isn't set; a link
        // back to a parent can't make the scan loop.
        QDirIterator it(root, QDir::Files | QDir::Readable | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            const QString path = info.absoluteFilePath();
            // Roots may overlap: with /a and /a/b, a file in /a/b is met twice and must be listed
            // once.
            if (seen.contains(path) || info.fileName().startsWith(QLatin1Char('.'))) {
                continue;
            }
            const AssetType type = PhotoThumbs::typeOf(path);
            if (type != AssetType::image && type != AssetType::video) {
                continue;
            }
            seen.insert(path);
            // The title is the bare file name, which GalleryStateController compares with the
            // preselected names.
            found.append({{path, info.fileName(), type}, info.absolutePath(), info.lastModified()});
        }
    }
    // Newest first, and files with equal times keep the order they were found in. Folder lists are
    // filled in this order, so they need no sort of their own.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found &a, const Found &b) { return a.modified > b.modified; });
    auto index = std::make_shared<FolderPhotoLibrary::Index>();
    // The album of all items leads the list and is there even when the scan finds nothing.
    index->albums.append({FolderPhotoLibrary::allItemsId(), QStringLiteral("Recent"), true});
    QList<PhotoAsset> &all = index->items[FolderPhotoLibrary::allItemsId()];
    QStringList folders;
    for (const Found &f : found) {
        all.append(f.asset);
        QList<PhotoAsset> &inFolder = index->items[f.folder];
        // An empty list means this is the folder's first file, so each folder is noted once.
        if (inFolder.isEmpty()) {
            folders.append(f.folder);
        }
        inFolder.append(f.asset);
    }
    // Sorted by full path, not by the name shown: /p/a/z comes before /p/b/c, though the user sees
    // z before c.
    folders.sort();
    for (const QString &folder : folders) {
        // The path is the id, so folders of the same name in different places stay separate
        // albums.
        index->albums.append({folder, QFileInfo(folder).fileName(), false});
    }
    return index;
}

}  // namespace

FolderPhotoLibrary::FolderPhotoLibrary(QStringList roots, QObject *parent)
    : PhotoLibrary(parent), m_roots(std::move(roots)) {
    // Pictures comes first because openSettings() opens the first root.
    if (m_roots.isEmpty()) {
        m_roots << QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                << QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    }
}

// Nothing has to be asked, but the answer still goes through later() so that callers get it after
// their call.
void FolderPhotoLibrary::requestAccess(Completion<PhotoAccess> done) {
    later(std::move(done), PhotoAccess::authorised);
}

void FolderPhotoLibrary::openSettings() {
    // No permission page on a desktop: the folder itself, where pictures are added.
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_roots.value(0)));
}

// The pool thread gets its own copy of the roots. The new index is stored before then runs; a
// caller still holding the previous one keeps it alive through its shared pointer.
void FolderPhotoLibrary::scan(std::function<void(const std::shared_ptr<const Index> &)> then) {
    QPointer<FolderPhotoLibrary> self(this);
    offThread<std::shared_ptr<const Index>>(
        [roots = m_roots] { return scanRoots(roots); },
        Completion<std::shared_ptr<const Index>>(
            this, [self, then = std::move(then)](const std::shared_ptr<const Index> &index) {
                self->m_index = index;
                then(index);
            }));
}

void FolderPhotoLibrary::withIndex(std::function<void(const std::shared_ptr<const Index> &)> then) {
    if (m_index) {
        // The call is tied to the index current now, so a scan that ends before the queued call
        // runs doesn't change what it reads.
        const auto index = m_index;
        QMetaObject::invokeMethod(
            this, [index, then = std::move(then)] { then(index); }, Qt::QueuedConnection);
        return;
    }
    scan(std::move(then));
}

void FolderPhotoLibrary::listAlbums(bool videosOnly,
                                    Completion<std::optional<QList<PhotoAlbum>>> done) {
    // Every listing reads the folders again, so new pictures show up.
    scan([videosOnly, done = std::move(done)](const std::shared_ptr<const Index> &index) {
        QList<PhotoAlbum> albums;
        for (const PhotoAlbum &album : index->albums) {
            // With videosOnly an album needs just one video to be listed, and the album of all
            // items is held to the same test. The album itself isn't filtered: readItems still
            // returns its pictures.
            const QList<PhotoAsset> items = index->items.value(album.id);
            if (!videosOnly || std::any_of(items.begin(), items.end(), [](const PhotoAsset &a) {
                    return a.type == AssetType::video;
                })) {
                albums.append(album);
            }
        }
        done(albums);
    });
}

void FolderPhotoLibrary::readItems(const PhotoAlbum &album, int start, int end,
                                   Completion<std::optional<QList<PhotoAsset>>> done) {
    withIndex([id = album.id, start, end,
               done = std::move(done)](const std::shared_ptr<const Index> &index) {
        const auto it = index->items.constFind(id);
        // An id missing from the latest scan, such as a folder emptied since it was listed, gives
        // an empty list and not a failure.
        if (it == index->items.constEnd()) {
            done(std::optional<QList<PhotoAsset>>(QList<PhotoAsset>{}));
            return;
        }
        // Both ends are clamped to the list, and the end never falls below the start. With 100
        // items, 80 to 200 gives the last 20, and 120 to 240 gives none.
        const qsizetype from = std::clamp<qsizetype>(start, 0, it->size());
        const qsizetype to = std::clamp<qsizetype>(end, from, it->size());
        done(std::optional<QList<PhotoAsset>>(it->mid(from, to - from)));
    });
}

void FolderPhotoLibrary::countItems(const PhotoAlbum &album, Completion<std::optional<int>> done) {
    withIndex([id = album.id, done = std::move(done)](const std::shared_ptr<const Index> &index) {
        // An unknown id counts as 0, not as a failure.
        done(std::optional<int>(int(index->items.value(id).size())));
    });
}

void FolderPhotoLibrary::thumbnail(const PhotoAsset &asset, const QSize &size, int quality,
                                   Completion<std::optional<QByteArray>> done) {
    offThread<std::optional<QByteArray>>(
        [asset, size, quality] { return PhotoThumbs::render(asset.id, asset.type, size, quality); },
        std::move(done));
}

void FolderPhotoLibrary::thumbnailOfSize(const PhotoAsset &asset, int edge,
                                         Completion<std::optional<QByteArray>> done) {
    thumbnail(asset, QSize(edge, edge), 80, std::move(done));
}

void FolderPhotoLibrary::fileOf(const PhotoAsset &asset, Completion<std::optional<QString>> done) {
    // The disk is checked at the time of the call, so a file deleted since the scan gives none.
    const QFileInfo info(asset.id);
    later(std::move(done), info.isFile() ? std::optional<QString>(info.absoluteFilePath())
                                         : std::optional<QString>());
}

namespace {
PhotoLibrary *g_override = nullptr;
}

PhotoLibrary *PhotoLibraries::current() {
    if (g_override != nullptr) {
        return g_override;
    }
    // Made on the first call that finds no override, so the application object must exist by then;
    // as the parent it also deletes the library. The empty roots select the default folders.
    static FolderPhotoLibrary *folders = new FolderPhotoLibrary({}, QCoreApplication::instance());
    return folders;
}

// Affects later calls of current() only; objects already given a library keep theirs.
void PhotoLibraries::setCurrent(PhotoLibrary *library) {
    g_override = library;
}
