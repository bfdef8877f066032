/*
 * Gives the entry a caption controller it owns as QObject parent, and clears what depends on its
 * picture file.
 */
#include "media/viewer/MediaEntry.h"

#include "components/TextEditingController.h"

MediaEntry::MediaEntry(MediaItem mediaItem, QObject *parent)
    : QObject(parent), item(std::move(mediaItem)), m_caption(new TextEditingController({}, this)) {}

void MediaEntry::resetImageCache() {
    decodedImage.reset();
    thumbnail.reset();
    canvasSize.reset();
    strokes.clear();
}
