#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class MediaEntry;
class QVariantAnimation;

// A picture from a local file, fitted whole into the page (a small picture is enlarged
// too) on black. The file is decoded once, off the UI thread, and kept in the entry; a
// picture that cannot be decoded leaves the spinner.
class EditableImagePage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditableImagePage)
public:
    EditableImagePage(MediaEntry *entry, QWidget *parent = nullptr);

    bool hasPicture() const { return !m_image.isNull(); }
    // Where the picture is drawn, in the page's coordinates; empty without a picture.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void updateCanvas();

    QPointer<MediaEntry> m_entry;
    QString m_loadedPath;
    QImage m_image;
    QPixmap m_scaled;
    QVariantAnimation *m_spin;
};
