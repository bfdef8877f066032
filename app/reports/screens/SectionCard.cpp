#include "reports/screens/SectionCard.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

#include "components/CardFace.h"
#include "core/container/AppGlobals.h"
#include "core/theme/ThemeNotifier.h"

namespace {

// The corners with their curve and the border's smoothing; what lies between them is the
// same along each side.
constexpr int kCorner = 12;
constexpr int kCardSide = 2 * kCorner + 1;

QColor cardFill(bool dark) {
    return dark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white);
}

QPen cardLine() {
    return QPen(QColor(0x85, 0x85, 0x97, 110), 1);
}

// The card drawn once as a small square per theme and pixel ratio, then stretched by its
// sides: a list of cards on screen paints in a few copies instead of a smoothed path each.
const QPixmap &cardPicture(bool dark, qreal ratio) {
    struct Held {
        bool dark;
        qreal ratio;
        QPixmap picture;
    };
    static QList<Held> held;
    for (const Held &one : std::as_const(held)) {
        if (one.dark == dark && one.ratio == ratio) {
            return one.picture;
        }
    }
    QPixmap picture(QSize(kCardSide, kCardSide) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, kCardSide, kCardSide).adjusted(1, 1, -1, -1), 10, 10);
    painter.setPen(cardLine());
    painter.setBrush(cardFill(dark));
    painter.drawPath(path);
    painter.end();
    held.append({dark, ratio, picture});
    return held.last().picture;
}

}  // namespace

SectionCard::SectionCard(QWidget *child, int padding, QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding + 1, padding + 1, padding + 1, padding + 1);
    column->setSpacing(0);
    if (child != nullptr) {
        column->addWidget(child);
    }
    ThemeNotifier::follow(this, [this] { update(); });
}

void SectionCard::standOn(QColor (*ground)()) {
    m_ground = ground;
    setAttribute(Qt::WA_OpaquePaintEvent, ground != nullptr);
}

void SectionCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (m_ground != nullptr) {
        // What the card's picture leaves see-through or blends: its rim all round.
        const QColor ground = m_ground();
        const int w = width();
        const int h = height();
        if (w < kCardSide || h < kCardSide) {
            fillInBands(painter, rect(), ground);
        } else {
            painter.fillRect(QRect(0, 0, w, kCorner), ground);
            painter.fillRect(QRect(0, h - kCorner, w, kCorner), ground);
            fillInBands(painter, QRect(0, kCorner, kCorner, h - 2 * kCorner), ground);
            fillInBands(painter, QRect(w - kCorner, kCorner, kCorner, h - 2 * kCorner), ground);
        }
    }
    if (width() < kCardSide || height() < kCardSide) {
        // Too small to stretch: the path itself.
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        painter.setPen(cardLine());
        painter.setBrush(cardFill(appIsDark));
        painter.drawPath(path);
        return;
    }
    const QPixmap &picture = cardPicture(appIsDark, devicePixelRatioF());
    const qreal ratio = picture.devicePixelRatio();
    const int w = width();
    const int h = height();
    const int c = kCorner;
    const int middle = w - 2 * c;
    const int tall = h - 2 * c;
    // Source rectangles in the picture's pixels.
    const auto from = [ratio](int x, int y, int width, int height) {
        return QRectF(x * ratio, y * ratio, width * ratio, height * ratio);
    };
    painter.drawPixmap(QRectF(0, 0, c, c), picture, from(0, 0, c, c));
    painter.drawPixmap(QRectF(c, 0, middle, c), picture, from(c, 0, 1, c));
    painter.drawPixmap(QRectF(w - c, 0, c, c), picture, from(c + 1, 0, c, c));
    painter.drawPixmap(QRectF(0, c, c, tall), picture, from(0, c, c, 1));
    // In bands: one tall fill goes to the raster engine's thread pool, and is waited for.
    fillInBands(painter, QRect(c, c, middle, tall), cardFill(appIsDark));
    painter.drawPixmap(QRectF(w - c, c, c, tall), picture, from(c + 1, c, c, 1));
    painter.drawPixmap(QRectF(0, h - c, c, c), picture, from(0, c + 1, c, c));
    painter.drawPixmap(QRectF(c, h - c, middle, c), picture, from(c, c + 1, 1, c));
    painter.drawPixmap(QRectF(w - c, h - c, c, c), picture, from(c + 1, c + 1, c, c));
}
