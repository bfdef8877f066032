#pragma once

#include <QImage>
#include <QWidget>

#include "media/gallery/library/PhotoLibrary.h"

class MaterialIcon;

// One item's square thumbnail through the process cache; a placeholder until its bytes are
// known, and the previous picture kept while the next one loads.
class GalleryThumb final : public QWidget {
    Q_OBJECT
public:
    GalleryThumb(PhotoLibrary *library, const PhotoAsset &asset, int size, bool showTypeIcon,
                 QWidget *parent = nullptr);

    void setAsset(const PhotoAsset &asset, int size);
    bool hasPicture() const { return !m_image.isNull(); }
    const PhotoAsset &asset() const { return m_asset; }

    // The placeholder colour of the current palette.
    static QColor placeholder();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void show(const QByteArray &bytes, const QString &key);
    void _resolve();

    PhotoLibrary *m_library;
    PhotoAsset m_asset;
    int m_size;
    QString m_key;
    bool m_resolving = false;
    QImage m_image;
    MaterialIcon *m_typeIcon = nullptr;
};

// Paints image scaled to cover target, cut at its middle.
void paintCropped(class QPainter &painter, const QRect &target, const QImage &image);
