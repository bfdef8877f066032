#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "media/editor/EditorTypes.h"

class MediaEntry;
class QVariantAnimation;
class TextOverlayItem;

// What the viewer gives an editable page: the tool for this page, the pen, whether it is
// editable at all (compose mode), and where a text's tap, long press or any change goes.
struct EditorInputs {
    EditorTool tool = EditorTool::none;
    QColor color{};
    qreal strokeWidth = 7;
    bool editable = false;
    std::function<void(int)> onEditText{};
    std::function<void(int)> onDeleteText{};
    std::function<void()> onChanged{};
};

// A picture from a local file, fitted whole into the page (a small picture is enlarged
// too) on black, with the entry's strokes and texts over it. The file is decoded once, off
// the UI thread, and kept in the entry; a picture that cannot be decoded leaves the
// spinner. While drawing, a drag on the picture records a stroke.
class EditableImagePage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditableImagePage)
public:
    EditableImagePage(MediaEntry *entry, EditorInputs inputs = {}, QWidget *parent = nullptr);

    bool hasPicture() const { return !m_image.isNull(); }
    MediaEntry *entry() const;
    // Where the picture is drawn, in the page's coordinates; empty without a picture.
    QRectF pictureRect() const;
    void setInputs(EditorInputs inputs);
    // The texts' overlays are made anew from the entry.
    void refreshTexts();
    QList<TextOverlayItem *> textOverlays() const { return m_texts; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void load();
    void updateCanvas();
    void placeTexts();
    bool drawing() const { return m_inputs.editable && m_inputs.tool == EditorTool::draw; }

    QPointer<MediaEntry> m_entry;
    EditorInputs m_inputs;
    QString m_loadedPath;
    QImage m_image;
    QPixmap m_scaled;
    QVariantAnimation *m_spin;
    QList<TextOverlayItem *> m_texts;
    bool m_stroking = false;
};
