#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <optional>

#include "core/async/Completion.h"

enum class AssetType { image, video, audio, other };

// The photo access level the library reports.
enum class PhotoAccess { authorised, limited, denied, restricted, notDetermined };

// One item of the library.
struct PhotoAsset {
    QString id;
    std::optional<QString> title{};  // the file name
    AssetType type = AssetType::other;
    bool operator==(const PhotoAsset &) const = default;
};

// One album; `isAll` marks the album that holds every item.
struct PhotoAlbum {
    QString id;
    QString name;
    bool isAll = false;
    bool operator==(const PhotoAlbum &) const = default;
};

// The pictures and videos the picker reads. Every call answers later, on the UI thread,
// exactly once; none (std::nullopt) stands for a failure.
class PhotoLibrary : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void requestAccess(Completion<PhotoAccess> done) = 0;
    virtual void openSettings() = 0;
    virtual void listAlbums(bool videosOnly, Completion<std::optional<QList<PhotoAlbum>>> done) = 0;
    // Items from start up to end (exclusive); fewer at the album's end.
    virtual void readItems(const PhotoAlbum &album, int start, int end,
                           Completion<std::optional<QList<PhotoAsset>>> done) = 0;
    virtual void countItems(const PhotoAlbum &album, Completion<std::optional<int>> done) = 0;
    // JPEG bytes of the item cropped to fill size; none for audio and other items.
    virtual void thumbnail(const PhotoAsset &asset, const QSize &size, int quality,
                           Completion<std::optional<QByteArray>> done) = 0;
    // A square thumbnail in the library's own format and quality.
    virtual void thumbnailOfSize(const PhotoAsset &asset, int edge,
                                 Completion<std::optional<QByteArray>> done) = 0;
    virtual void fileOf(const PhotoAsset &asset, Completion<std::optional<QString>> done) = 0;
};

namespace PhotoLibraries {
// The library the picker reads: the user's picture folders unless a test set another.
PhotoLibrary *current();
// Not owned; null goes back to the folders.
void setCurrent(PhotoLibrary *library);
}  // namespace PhotoLibraries
