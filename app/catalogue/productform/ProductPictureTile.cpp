/*
 * Paints one fixed-size picture cell and turns a long enough left press into a callback.
 * paintEvent works in layers, each over the last: background, picture, thumbnail band, outline.
 * The press handler starts a timer that the release handler reads and then invalidates.
 */
#include "catalogue/productform/ProductPictureTile.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "components/DashedBorder.h"
#include "core/container/AppGlobals.h"

ProductPictureTile::ProductPictureTile(bool thumbnail, bool dashed, QWidget *parent)
    : QWidget(parent), m_thumbnail(thumbnail), m_dashed(dashed) {
    setFixedSize(80, 96);
}

void ProductPictureTile::setPicture(const QPixmap &picture) {
    m_picture = picture;
    update();
}

void ProductPictureTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 leaves room for the outline: the thumbnail's 2 px pen reaches 1 px outside
    // the box and would otherwise be cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(box, 8, 8);
    p.fillPath(clip, appIsDark ? QColor(0x26, 0x32, 0x3A) : QColor(0xF2, 0xF2, 0xF5));
    if (!m_picture.isNull()) {
        p.setClipPath(clip);
        p.drawPixmap(rect(), m_picture);
        // Clipping ends before the outline is drawn, or its outer half would be cut away.
        p.setClipping(false);
    }
    if (m_thumbnail) {
        QPainterPath band;
        band.addRect(QRectF(box.left(), box.bottom() - 20, box.width(), 20));
        p.fillPath(band.intersected(clip), QColor(appPrimaryColor));
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setPixelSize(11);
        p.setFont(font);
        p.drawText(QRectF(box.left(), box.bottom() - 20, box.width(), 20), Qt::AlignCenter,
                   QStringLiteral("Thumbnail"));
    }
    if (m_dashed && !m_thumbnail) {
        // The kit's dashed outline: a dash on every corner, as every dashed box draws it.
        DashedBorder(DashedBorder::Side{QColor(0x9E, 0x9E, 0xA8), 1})
            .paint(p, box, CornerRadii::all(8));
        return;
    }
    p.setPen(QPen(m_thumbnail ? QColor(appPrimaryColor) : QColor(0x9E, 0x9E, 0xA8),
                  m_thumbnail ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 8, 8);
}

void ProductPictureTile::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed.start();
    }
}

void ProductPictureTile::mouseReleaseEvent(QMouseEvent *event) {
    // The callback runs on release, not when the half second is reached: 499 ms does nothing, 500
    // ms fires.
    if (event->button() == Qt::LeftButton && m_pressed.isValid() && m_pressed.elapsed() >= 500 &&
        onLongPress) {
        onLongPress();
    }
    m_pressed.invalidate();
}
