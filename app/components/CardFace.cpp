#include "components/CardFace.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>

namespace {

bool hasBorder(const CardLook &look) {
    return look.borderWidth > 0 && look.border.isValid() && look.border.alpha() > 0;
}

QString faceKey(const CardLook &look, qreal ratio) {
    return QStringLiteral("cardface:%1:%2:%3:%4:%5")
        .arg(look.fill.rgba(), 0, 16)
        .arg(hasBorder(look) ? look.border.rgba() : 0u, 0, 16)
        .arg(look.borderWidth)
        .arg(look.radius)
        .arg(ratio);
}

// The card as a square of two corners and one pixel between them.
QPixmap facePicture(const CardLook &look, int corner, qreal ratio) {
    const QString key = faceKey(look, ratio);
    if (QPixmap kept; QPixmapCache::find(key, &kept)) {
        return kept;
    }
    const int side = 2 * corner + 1;
    QPixmap picture(QSize(side, side) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF outer(0, 0, side, side);
    QPainterPath outside;
    outside.addRoundedRect(outer, look.radius, look.radius);
    if (hasBorder(look)) {
        const qreal w = look.borderWidth;
        QPainterPath inside;
        const qreal inner = std::max<qreal>(0, look.radius - w);
        inside.addRoundedRect(outer.adjusted(w, w, -w, -w), inner, inner);
        painter.fillPath(outside.subtracted(inside), look.border);
        painter.fillPath(inside, look.fill);
    } else {
        painter.fillPath(outside, look.fill);
    }
    painter.end();
    QPixmapCache::insert(key, picture);
    return picture;
}

}  // namespace

void paintCardFace(QPainter &painter, const QRect &rect, const CardLook &look) {
    const int corner = std::max(look.radius, hasBorder(look) ? look.borderWidth : 0);
    if (rect.width() <= 2 * corner || rect.height() <= 2 * corner || corner == 0) {
        // Too small to stretch, or square: drawn as it is.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(hasBorder(look) ? QPen(look.border, look.borderWidth) : QPen(Qt::NoPen));
        painter.setBrush(look.fill);
        const qreal half = hasBorder(look) ? look.borderWidth / 2.0 : 0;
        painter.drawRoundedRect(QRectF(rect).adjusted(half, half, -half, -half), look.radius,
                                look.radius);
        painter.restore();
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QPixmap picture = facePicture(look, corner, ratio);
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    const int c = corner;
    const int middle = w - 2 * c;
    const int tall = h - 2 * c;
    // Source rectangles in the picture's pixels.
    const auto from = [ratio](int fx, int fy, int fw, int fh) {
        return QRectF(fx * ratio, fy * ratio, fw * ratio, fh * ratio);
    };
    painter.drawPixmap(QRectF(x, y, c, c), picture, from(0, 0, c, c));
    painter.drawPixmap(QRectF(x + c, y, middle, c), picture, from(c, 0, 1, c));
    painter.drawPixmap(QRectF(x + w - c, y, c, c), picture, from(c + 1, 0, c, c));
    painter.drawPixmap(QRectF(x, y + c, c, tall), picture, from(0, c, c, 1));
    painter.fillRect(QRect(x + c, y + c, middle, tall), look.fill);
    painter.drawPixmap(QRectF(x + w - c, y + c, c, tall), picture, from(c + 1, c, c, 1));
    painter.drawPixmap(QRectF(x, y + h - c, c, c), picture, from(0, c + 1, c, c));
    painter.drawPixmap(QRectF(x + c, y + h - c, middle, c), picture, from(c, c + 1, 1, c));
    painter.drawPixmap(QRectF(x + w - c, y + h - c, c, c), picture, from(c + 1, c + 1, c, c));
}

CardFrame::CardFrame(const CardLook &look, QWidget *parent) : QFrame(parent), m_look(look) {}

void CardFrame::setLook(const CardLook &look) {
    if (!(look == m_look)) {
        m_look = look;
        update();
    }
}

void CardFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintCardFace(painter, rect(), m_look);
}

CardButton::CardButton(const CardLook &look, const QColor &ink, const QString &text,
                       QWidget *parent)
    : QPushButton(text, parent), m_look(look), m_ink(ink) {}

void CardButton::setLook(const CardLook &look) {
    if (!(look == m_look)) {
        m_look = look;
        update();
    }
}

void CardButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintCardFace(painter, rect(), m_look);
    if (!text().isEmpty()) {
        painter.setPen(m_ink);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}
