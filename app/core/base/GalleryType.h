#pragma once

// What the media album picker is opened for.
enum class GalleryType {
    forChat,
    forStatus,
    forReels,
};
