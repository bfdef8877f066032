/*
 * Draws an animated loading-style skeleton of cards, headings and rows. A looping animation runs
 * from show to hide, and each new value requests a repaint. The paint code then walks down the
 * widget with a running y, collecting shapes into two paths: cards get a flat fill, and the bars
 * on them get a gradient whose position comes from the animation value.
 */
#include "dashboard/ShimmerInvoice.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "core/container/AppGlobals.h"

namespace {

// Only adds to the path, so many shapes can later be filled with one brush. QPainterPath fills
// odd-even by default, so an area covered by two shapes of the same path stays unpainted; this is
// why cards and the bars on them need separate paths.
void shimmerBar(QPainterPath &path, qreal x, qreal y, qreal w, qreal h, qreal radius = 6) {
    path.addRoundedRect(QRectF(x, y, w, h), radius, radius);
}

}  // namespace

ShimmerInvoice::ShimmerInvoice(QWidget *parent)
    : QWidget(parent), m_sweep(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("ShimmerInvoice"));
    m_sweep->setStartValue(0.0);
    m_sweep->setEndValue(1.0);
    m_sweep->setDuration(1200);
    // A loop count of -1 repeats until stop() is called, which hideEvent does.
    m_sweep->setLoopCount(-1);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ShimmerInvoice::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Starting from the stopped state begins the sweep again at 0; if it is already running, the
    // call has no effect.
    m_sweep->start();
}

void ShimmerInvoice::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // Without this the endless animation would keep ticking and requesting updates for a hidden
    // widget.
    m_sweep->stop();
}

void ShimmerInvoice::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
    const QColor fill = appIsDark ? QColor(0x42, 0x42, 0x42) : QColor(0xEE, 0xEE, 0xEE);
    const QColor base = appIsDark ? QColor(0x61, 0x61, 0x61) : QColor(0xE0, 0xE0, 0xE0);
    const QColor highlight = appIsDark ? QColor(0x75, 0x75, 0x75) : QColor(0xF5, 0xF5, 0xF5);

    const qreal margin = 10;
    const qreal inner = width() - 2 * margin;
    QPainterPath cards;  // the card outlines, drawn in the fill colour
    QPainterPath bars;   // the placeholders inside them, swept
    qreal y = 12;
    // 1: two rows of two small cards.
    const qreal half = (inner - 20) / 2;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            // At width 400, inner is 380 and half is 180, so the columns start at 10 and 210 and
            // the second ends at 390, on the right margin.
            const qreal x = margin + c * (half + 20);
            shimmerBar(cards, x, y, half, 70, 12);
            shimmerBar(bars, x + 12, y + 17, 36, 36, 8);
            shimmerBar(bars, x + 58, y + 18, 70, 10);
            shimmerBar(bars, x + 58, y + 36, 90, 16);
        }
        // A 70-pixel card plus a 10-pixel gap; y is 172 after both rows.
        y += 80;
    }
    // 2: the large card, 45 % of the height.
    const qreal large = height() * 0.45;
    shimmerBar(cards, margin, y, inner, large, 12);
    shimmerBar(bars, margin + 14, y + 14, 180, 14);
    for (int i = 0; i < 3; ++i) {
        shimmerBar(bars, margin + 14 + i * 100, y + 40, 90, 10);
    }
    // Fills the rest of the card: it starts 62 below the card's top and ends 14 above its bottom,
    // hence 76. At height 800 the card is 360 and this block 284; for a very low widget qMax stops
    // the height going negative.
    shimmerBar(bars, margin + 14, y + 62, inner - 28, qMax<qreal>(0, large - 76), 8);
    y += large + 14;
    // 3: a heading row.
    shimmerBar(bars, margin, y, 70, 16);
    shimmerBar(bars, margin + inner - 50, y + 1, 50, 14);
    y += 28;
    // 4: three bill rows.
    for (int i = 0; i < 3; ++i) {
        shimmerBar(cards, margin, y, inner, 64, 12);
        bars.addEllipse(QRectF(margin + 10, y + 10, 44, 44));
        shimmerBar(bars, margin + 64, y + 14, 140, 14);
        shimmerBar(bars, margin + 64, y + 36, 80, 12);
        // Right-aligned bars are offset by their own width plus 10, so this one and the next end
        // on the same line.
        shimmerBar(bars, margin + inner - 70, y + 14, 60, 14);
        shimmerBar(bars, margin + inner - 50, y + 36, 40, 12);
        y += 74;
    }
    // 5 and 6: a heading and two party rows.
    shimmerBar(bars, margin, y, 110, 16);
    y += 28;
    for (int i = 0; i < 2; ++i) {
        shimmerBar(cards, margin, y, inner, 68, 12);
        shimmerBar(bars, margin + 10, y + 10, 48, 48, 8);
        shimmerBar(bars, margin + 68, y + 16, 120, 14);
        shimmerBar(bars, margin + 68, y + 38, 90, 12);
        shimmerBar(bars, margin + inner - 70, y + 24, 60, 16);
        y += 78;
    }

    // Cards must be filled before the bars, which would otherwise be covered.
    painter.fillPath(cards, fill);
    // The band: the base colour with a lighter stripe moving left to right.
    const qreal t = m_sweep->currentValue().toReal();
    // The stripe reaches 0.3 of the width either side of its centre, which runs from -0.3 to 1.3
    // widths. At width 400 that is -120 to 520, so the stripe is just outside the widget at both
    // ends and the jump back to the start is not seen.
    const qreal centre = -0.3 * width() + t * 1.6 * width();
    // The gradient is in widget coordinates, so one stripe crosses all bars together; beyond its
    // ends the default pad spread continues the base colour.
    QLinearGradient band(centre - 0.3 * width(), 0, centre + 0.3 * width(), 0);
    band.setColorAt(0, base);
    band.setColorAt(0.5, highlight);
    band.setColorAt(1, base);
    painter.fillPath(bars, band);
}
