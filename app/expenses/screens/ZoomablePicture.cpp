/*
 * Shows one image in a scrollable view, scaled by the product of a fit to the viewport and a zoom
 * chosen by the user. The wheel, the keys and outside callers all go through setZoom, which clamps
 * the factor and hands over to refit. A new image and a resize call refit directly. It rebuilds
 * the transform from identity, so scale never adds up across calls.
 */
#include "expenses/screens/ZoomablePicture.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

ZoomablePicture::ZoomablePicture(QWidget *parent) : QGraphicsView(parent) {
    setObjectName(QStringLiteral("zoomablePicture"));
    setScene(new QGraphicsScene(this));
    setFrameShape(QFrame::NoFrame);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStyleSheet(QStringLiteral("background: transparent;"));
}

void ZoomablePicture::setImage(const QImage &image) {
    scene()->clear();
    // clear() has just deleted the previous item, so m_item must be replaced before anything reads
    // it.
    m_item = scene()->addPixmap(QPixmap::fromImage(image));
    m_item->setTransformationMode(Qt::SmoothTransformation);
    scene()->setSceneRect(m_item->boundingRect());
    m_zoom = 1.0;
    refit();
}

void ZoomablePicture::setZoom(qreal zoom) {
    m_zoom = std::clamp(zoom, 1.0, kMaxZoom);
    refit();
}

void ZoomablePicture::refit() {
    if (!m_item) {
        return;
    }
    resetTransform();
    const QRectF picture = m_item->boundingRect();
    // A null image gives an empty rectangle; leaving here avoids dividing by its zero size.
    if (picture.isEmpty() || viewport()->width() <= 0 || viewport()->height() <= 0) {
        return;
    }
    // Fitted whole, never blown up past its own size at 1x.
    const qreal fit = std::min(
        {1.0, viewport()->width() / picture.width(), viewport()->height() / picture.height()});
    // An 800x600 picture in a 400x400 viewport fits at min(1, 0.5, 0.67) = 0.5, so zoom 2 draws it
    // at its own size.
    scale(fit * m_zoom, fit * m_zoom);
}

void ZoomablePicture::resizeEvent(QResizeEvent *event) {
    QGraphicsView::resizeEvent(event);
    refit();
}

void ZoomablePicture::wheelEvent(QWheelEvent *event) {
    if (!m_item) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // A delta of 240 gives two steps, a factor of 1.25 squared, or 1.5625.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) {
        setZoom(m_zoom * std::pow(1.25, steps));
    }
    event->accept();
}

void ZoomablePicture::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
        setZoom(m_zoom * 1.25);
    } else if (event->key() == Qt::Key_Minus) {
        setZoom(m_zoom / 1.25);
    } else if (event->key() == Qt::Key_0) {
        setZoom(1.0);
    } else {
        QGraphicsView::keyPressEvent(event);
    }
}

void ZoomablePicture::mouseReleaseEvent(QMouseEvent *event) {
    QGraphicsView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        Q_EMIT tapped();
    }
}
