/*
 * Loads a picture once, at construction, and paints it clipped to a circle; if loading failed, the
 * widget keeps its size but stays blank.
 */
#include "components/Circularimage.h"

#include <QPainter>
#include <QPainterPath>

Circularimage::Circularimage(const QString &file, QWidget *parent)
    : QWidget(parent), m_image(file) {
    setFixedSize(100, 100);
}

void Circularimage::paintEvent(QPaintEvent *) {
    if (m_image.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    painter.setClipPath(circle);
    // Cover the circle and crop the middle.
    QSizeF cover = m_image.size();
    // A 400 by 200 picture becomes 200 by 100 and, once centred, loses 50 on each side.
    cover.scale(size(), Qt::KeepAspectRatioByExpanding);
    QRectF target(QPointF(), cover);
    target.moveCenter(QRectF(rect()).center());
    painter.drawImage(target, m_image);
}
