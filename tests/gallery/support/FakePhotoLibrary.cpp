/*
 * Serves albums, items, thumbnails and file paths from memory through the asynchronous calls of a
 * photo library. Requests pass their reply to answer, which posts it to the event loop or, while
 * hold is set, parks it until releaseAll. The counters go up when a request is made, not when it
 * is answered.
 */
#include "gallery/support/FakePhotoLibrary.h"

#include <QBuffer>
#include <QImage>
#include <QTimer>

void FakePhotoLibrary::addAlbum(const QString &id, int count, bool isAll,
                                std::function<bool(int)> isVideo) {
    QList<PhotoAsset> items;
    for (int i = 0; i < count; ++i) {
        const bool video = isVideo && isVideo(i);
        // Item 3 of album "cam", if a video, is named "cam-3.mp4" and has the id "cam/cam-3.mp4".
        // Without an isVideo function all items are images.
        const QString name = QStringLiteral("%1-%2.%3").arg(id).arg(i).arg(video ? "mp4" : "jpg");
        items.append(
            {id + QLatin1Char('/') + name, name, video ? AssetType::video : AssetType::image});
    }
    addAlbumItems(id, items, isAll);
}

void FakePhotoLibrary::addAlbumItems(const QString &id, const QList<PhotoAsset> &items,
                                     bool isAll) {
    m_albums.append({id, id, isAll});
    // Adding an id again lists the album twice but replaces its items.
    m_items.insert(id, items);
}

void FakePhotoLibrary::answer(std::function<void()> reply) {
    // Read when the request is made: clearing hold later doesn't deliver replies already parked.
    if (hold) {
        m_held.append(std::move(reply));
    } else {
        // Even a zero delay keeps the reply from running inside the request, and the context
        // object drops it if the library is destroyed first.
        QTimer::singleShot(0, this, std::move(reply));
    }
}

void FakePhotoLibrary::releaseAll() {
    // Emptied before the replies run, since one may make a new request; if held, that waits for
    // the next releaseAll.
    const auto held = std::exchange(m_held, {});
    for (const auto &reply : held) {
        reply();
    }
}

void FakePhotoLibrary::requestAccess(Completion<PhotoAccess> done) {
    answer([this, done] { done(accessLevel); });
}

void FakePhotoLibrary::listAlbums(bool, Completion<std::optional<QList<PhotoAlbum>>> done) {
    ++listings;
    // Albums are read on delivery, so one added while the reply is held still appears. Pages and
    // counts are fixed at the request.
    answer([this, done] { done(m_albums); });
}

void FakePhotoLibrary::readItems(const PhotoAlbum &album, int start, int end,
                                 Completion<std::optional<QList<PhotoAsset>>> done) {
    ++reads;
    const QList<PhotoAsset> all = m_items.value(album.id);
    // Both ends are clamped: with 5 items, 3 to 10 gives the last two and 7 to 10 an empty page.
    // Start must not exceed end.
    const qsizetype from = qMin<qsizetype>(start, all.size());
    const qsizetype to = qMin<qsizetype>(end, all.size());
    const QList<PhotoAsset> page = all.mid(from, to - from);
    answer([done, page] { done(page); });
}

void FakePhotoLibrary::countItems(const PhotoAlbum &album, Completion<std::optional<int>> done) {
    const int count = int(m_items.value(album.id).size());
    answer([done, count] { done(count); });
}

void FakePhotoLibrary::thumbnail(const PhotoAsset &asset, const QSize &size, int,
                                 Completion<std::optional<QByteArray>> done) {
    ++thumbnails;
    if (asset.type != AssetType::image && asset.type != AssetType::video) {
        answer([done] { done(std::nullopt); });
        return;
    }
    QImage image(size, QImage::Format_RGB32);
    // The hue comes from the id, so an asset keeps its colour at every size.
    image.fill(QColor::fromHsv(int(qHash(asset.id) % 360), 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    answer([done, bytes] { done(bytes); });
}

void FakePhotoLibrary::thumbnailOfSize(const PhotoAsset &asset, int edge,
                                       Completion<std::optional<QByteArray>> done) {
    thumbnail(asset, QSize(edge, edge), 80, std::move(done));
}

void FakePhotoLibrary::fileOf(const PhotoAsset &asset, Completion<std::optional<QString>> done) {
    const bool missing = missingFiles.contains(asset.id);
    const QString file = QStringLiteral("/pictures/") + asset.id;
    answer([done, missing, file] {
        done(missing ? std::optional<QString>() : std::optional<QString>(file));
    });
}
