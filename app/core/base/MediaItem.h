#pragma once

#include <QString>

#include <optional>

enum class MediaKind { image, video };

// Where composed media came from; it decides the viewer's add-more icon and how it closes.
enum class MediaSource { camera, gallery };

// One picture or video: a local file, or a complete web address. Never changed once made;
// a cropped picture is a new item.
struct MediaItem {
    MediaKind kind = MediaKind::image;
    std::optional<QString> file{};
    std::optional<QString> url{};

    static MediaItem image(const QString &file) { return {MediaKind::image, file, std::nullopt}; }
    static MediaItem video(const QString &file) { return {MediaKind::video, file, std::nullopt}; }
    static MediaItem address(const QString &url) { return {MediaKind::image, std::nullopt, url}; }

    bool isImage() const { return kind == MediaKind::image; }
    bool operator==(const MediaItem &) const = default;
};
