#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSizeF>

#include <optional>

#include "core/base/MediaItem.h"
#include "media/editor/EditorTypes.h"

class TextEditingController;

// The viewer's working record of one page: the item, its caption, its drawings and texts,
// and the decoded picture the editable page keeps so that swiping back and forth decodes
// a file once.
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
    // The thumbnail strip's small picture (a video's first frame), made once.
    std::optional<QImage> thumbnail{};
    // In canvas units; they live with the entry until the viewer closes.
    QList<Stroke> strokes;
    QList<TextItem> texts;

    // After a crop: the picture the copy was cut from. The picker knows the page by it, as
    // it cannot offer the copy itself.
    std::optional<QString> croppedFrom{};

    bool hasEdits() const { return !strokes.isEmpty() || !texts.isEmpty(); }
    // After a crop: the new file is decoded and laid out afresh; the strokes belonged to the
    // old picture and go, the texts stay where they were.
    void resetImageCache();

private:
    TextEditingController *m_caption;
};
