/*
 * Paints the camera picture, a dark shade with a clear window in the middle, corner brackets and a
 * moving scan line. A looping animation supplies the line's position and asks for a repaint at
 * each step, as does each new picture. paintEvent draws from back to front, so the order of its
 * blocks decides what covers what.
 */
#include "home/scanner/ScannerOverlay.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

constexpr qreal kWindowRadius = 16;
constexpr qreal kBracketLength = 28;
constexpr qreal kBracketWidth = 4;
constexpr qreal kLineHeight = 3;
const QColor kScanPurple(0x7C, 0x3A, 0xED);

}  // namespace

ScannerOverlay::ScannerOverlay(QSize window, QWidget *parent)
    : QWidget(parent), m_window(window), m_sweep(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("scannerOverlay"));
    // Holds because paintEvent starts by filling the whole widget with black, with or without a
    // picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Down in two seconds, back up in two, for as long as the screen is open.
    m_sweep->setDuration(2 * sweepMs);
    // The value goes from 0 to 1 and back within one loop, so the line turns round at the bottom
    // and does not jump when the loop restarts.
    m_sweep->setKeyValueAt(0.0, 0.0);
    m_sweep->setKeyValueAt(0.5, 1.0);
    m_sweep->setKeyValueAt(1.0, 0.0);
    m_sweep->setLoopCount(-1);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_sweep->start();
}

void ScannerOverlay::setPicture(const QImage &picture) {
    m_picture = picture;
    update();
}

QRectF ScannerOverlay::windowRect() const {
    // The window shrinks to fit a small widget: 260x260 in a 200x400 widget becomes 200x260, at
    // left 0 and top 70.
    const QSizeF size(qMin<qreal>(m_window.width(), width()),
                      qMin<qreal>(m_window.height(), height()));
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

qreal ScannerOverlay::linePosition() const {
    return m_sweep->currentValue().toReal();
}

void ScannerOverlay::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::black);
    if (!m_picture.isNull()) {
        // Scaled to cover the screen, the overflow cut evenly on both sides.
        const QSizeF covered =
            QSizeF(m_picture.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(
            QPointF((width() - covered.width()) / 2, (height() - covered.height()) / 2), covered);
        painter.drawImage(target, m_picture);
    }

    const QRectF window = windowRect();
    QPainterPath layer;
    layer.addRect(rect());
    QPainterPath hole;
    hole.addRoundedRect(window, kWindowRadius, kWindowRadius);
    // Cutting the window out of the path leaves the picture there at full brightness; the rest
    // gets black at 153 of 255, or 60 percent.
    painter.fillPath(layer.subtracted(hole), QColor(0, 0, 0, 153));

    QPen bracket(Qt::white, kBracketWidth);
    // Square caps run half the pen width, 2 pixels, past each end, so the two strokes of a corner
    // meet without a notch.
    bracket.setCapStyle(Qt::SquareCap);
    painter.setPen(bracket);
    const qreal l = window.left();
    const qreal r = window.right();
    const qreal t = window.top();
    const qreal b = window.bottom();
    const qreal n = kBracketLength;
    painter.drawLine(QPointF(l, t), QPointF(l + n, t));
    painter.drawLine(QPointF(l, t), QPointF(l, t + n));
    painter.drawLine(QPointF(r, t), QPointF(r - n, t));
    painter.drawLine(QPointF(r, t), QPointF(r, t + n));
    painter.drawLine(QPointF(l, b), QPointF(l + n, b));
    painter.drawLine(QPointF(l, b), QPointF(l, b - n));
    painter.drawLine(QPointF(r, b), QPointF(r - n, b));
    painter.drawLine(QPointF(r, b), QPointF(r, b - n));

    // The 4 keeps the 3-pixel line inside the window: at a height of 260 it starts at most 256
    // below the top and ends at 259.
    const qreal y = t + linePosition() * (window.height() - 4);
    // The gradient runs only from left to right, so the line fades out towards both sides at
    // whatever height it is drawn.
    QLinearGradient sweep(QPointF(l, 0), QPointF(r, 0));
    sweep.setColorAt(0.0, Qt::transparent);
    sweep.setColorAt(0.5, kScanPurple);
    sweep.setColorAt(1.0, Qt::transparent);
    painter.fillRect(QRectF(l, y, window.width(), kLineHeight), sweep);
}
