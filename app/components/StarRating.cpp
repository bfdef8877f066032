/*
 * Paints five icon stars and a caption for a rating, and turns the pointer's x into a new rating.
 * Press and drag both go through updateRating(), which reports ratingAt() to the callback and
 * leaves the shown rating alone. The display changes once setRating() is called, and starKind()
 * and captionFor() derive what is painted from it.
 */
#include "components/StarRating.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/MaterialIcons.h"

StarRating::StarRating(qreal rating, std::function<void(qreal)> onRatingChanged, QWidget *parent,
                       QColor color, qreal size)
    : QWidget(parent),
      m_rating(rating),
      m_onRatingChanged(std::move(onRatingChanged)),
      m_color(color),
      m_size(size) {
    setObjectName(QStringLiteral("StarRating"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize StarRating::sizeHint() const {
    // Star row, a gap of 10 and a caption band of 30, as paintEvent() lays them out: size 40 gives
    // 200 by 80.
    return {qRound(5 * m_size), qRound(m_size) + 10 + 30};
}

void StarRating::setRating(qreal rating) {
    m_rating = rating;
    QWidget::update();
}

QString StarRating::starKind(int k) const {
    // For 3.5, stars 1 to 3 are full, star 4 is half (3.5 >= 3.5) and star 5 is empty (3.5 < 4.5).
    if (m_rating >= k) {
        return QStringLiteral("full");
    }
    return m_rating >= k - 0.5 ? QStringLiteral("half") : QStringLiteral("empty");
}

QString StarRating::captionFor(qreal r) {
    // Every bound tested is the lowest rating of its caption, so the tests must run from high to
    // low: 4 is Good, 1 is Very Bad.
    if (r >= 4.5) {
        return QStringLiteral("😍 Excellent");
    }
    if (r >= 3.5) {
        return QStringLiteral("🙂 Good");
    }
    if (r >= 2.5) {
        return QStringLiteral("😐 Average");
    }
    if (r >= 1.5) {
        return QStringLiteral("😕 Bad");
    }
    return QStringLiteral("😡 Very Bad");
}

qreal StarRating::ratingAt(qreal x, qreal width) {
    if (width <= 0) {
        return 0.5;
    }
    // Five equal fifths of the whole width; a touch inside a half fifth rounds up.
    const qreal r = std::ceil(x / (width / 5) * 2) / 2;
    // At width 200, x 130 gives 6.5 half stars, rounded up to 7, so 3.5. A drag past either edge
    // stays within 0.5 to 5.
    return qBound(0.5, r, 5.0);
}

void StarRating::updateRating(qreal x) {
    if (m_onRatingChanged) {
        m_onRatingChanged(ratingAt(x, width()));
    }
}

void StarRating::mousePressEvent(QMouseEvent *event) {
    updateRating(event->position().x());
}

void StarRating::mouseMoveEvent(QMouseEvent *event) {
    if (event->buttons() & Qt::LeftButton) {
        updateRating(event->position().x());
    }
}

void StarRating::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(MaterialIcons::font(m_size));
    p.setPen(m_color);
    const qreal left = (width() - 5 * m_size) / 2;
    for (int k = 1; k <= 5; ++k) {
        const QString kind = starKind(k);
        const QString name = kind == QLatin1String("full")   ? QStringLiteral("star")
                             : kind == QLatin1String("half") ? QStringLiteral("star_half")
                                                             : QStringLiteral("star_border");
        p.drawText(QRectF(left + (k - 1) * m_size, 0, m_size, m_size), Qt::AlignCenter,
                   QString(MaterialIcons::codepoint(name)));
    }
    p.setFont(AppFonts::font(QStringLiteral("Manrope"), 20, 600));
    p.setPen(appIsDark ? QColor(Qt::white) : QColor(Qt::black));
    p.drawText(QRectF(0, m_size + 10, width(), 30), Qt::AlignCenter, caption());
}
