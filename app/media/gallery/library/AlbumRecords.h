#pragma once

#include <QByteArray>
#include <QList>

#include "media/gallery/library/PhotoLibrary.h"

struct AssetWrapper {
    PhotoAsset asset;
    bool operator==(const AssetWrapper &) const = default;
};

struct AlbumWrapper {
    PhotoAlbum album;
    int assetCount = 0;
    QByteArray coverBytes;  // JPEG
};

struct AlbumsState {
    QList<AlbumWrapper> albums;
};

struct AlbumAssetsState {
    QList<AssetWrapper> assets;
    bool isLoading = true;     // the first page is pending
    bool loadingMore = false;  // a further page is pending
    bool hasMore = true;
};
