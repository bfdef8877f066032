#pragma once

#include <QImage>
#include <QObject>
#include <QSizeF>

#include <optional>

#include "core/base/MediaItem.h"

class TextEditingController;

// The viewer's working record of one page: the item, its caption, and the decoded
// picture the editable page keeps so that swiping back and forth decodes a file once.
class MediaEntry final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MediaEntry)
public:
    explicit MediaEntry(MediaItem item, QObject *parent = nullptr);

    MediaItem item;
    TextEditingController *caption() const { return m_caption; }
    // The size the picture is laid out at on screen; none until the page has laid it out.
    std::optional<QSizeF> canvasSize{};
    std::optional<QImage> decodedImage{};

    // Drawings and text overlays arrive with the picture editor; until then nothing edits.
    bool hasEdits() const { return false; }
    void resetImageCache();

private:
    TextEditingController *m_caption;
};
