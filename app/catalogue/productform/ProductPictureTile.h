#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

#include <functional>

// A picture cell of the product form: 80 x 96, cropped to fill, a solid outline in the
// primary colour and a "Thumbnail" band on the thumbnail, a dashed outline otherwise. A
// press held for half a second is a long press.
class ProductPictureTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductPictureTile)

public:
    ProductPictureTile(bool thumbnail, bool dashed, QWidget *parent = nullptr);
    void setPicture(const QPixmap &picture);
    bool isThumbnail() const { return m_thumbnail; }
    std::function<void()> onLongPress;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
    bool m_thumbnail;
    bool m_dashed;
    QElapsedTimer m_pressed;
};
