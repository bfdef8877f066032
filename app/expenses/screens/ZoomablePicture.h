#pragma once

#include <QGraphicsView>
#include <QImage>

class QGraphicsPixmapItem;

// A picture fitted whole into its page; the wheel (or + and -) zooms in up to four times.
class ZoomablePicture final : public QGraphicsView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZoomablePicture)
public:
    explicit ZoomablePicture(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    bool hasImage() const { return m_item != nullptr; }
    // 1 is fitted; at most kMaxZoom.
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);

    static constexpr qreal kMaxZoom = 4.0;

Q_SIGNALS:
    void tapped();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refit();

    QGraphicsPixmapItem *m_item = nullptr;
    qreal m_zoom = 1.0;
};
