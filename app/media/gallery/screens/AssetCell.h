#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

#include "core/base/GalleryType.h"
#include "media/gallery/library/AlbumRecords.h"

class GalleryHolders;
class GalleryThumb;

// One item of an album grid: its thumbnail and, in select mode, its place in the
// selection, or the blocked look while five others are chosen.
class AssetCell final : public QWidget {
    Q_OBJECT
public:
    static constexpr int longPressMs = 500;

    AssetCell(GalleryHolders *holders, const AssetWrapper &item, GalleryType type,
              std::function<void(const QList<AssetWrapper> &)> handOver, QWidget *parent = nullptr);

    const AssetWrapper &item() const { return m_item; }
    GalleryThumb *thumb() const { return m_thumb; }
    // The selection changed: repaint the veil.
    void refresh();
    bool isBlocked() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void tap();
    void longPress();

    GalleryHolders *m_holders;
    AssetWrapper m_item;
    GalleryType m_type;
    std::function<void(const QList<AssetWrapper> &)> m_handOver;
    GalleryThumb *m_thumb;
    QWidget *m_veil;
    QTimer m_pressTimer;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_longPressed = false;
};
