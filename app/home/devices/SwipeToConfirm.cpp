/*
 * Draws a pill-shaped slider and runs a callback once its thumb has been dragged almost to the far
 * end and a hold time has passed. Press, move and release handlers turn the mouse position into
 * m_progress, from which thumbRect() derives both the drawn thumb and the area that can be
 * grabbed. A release near the end sets the busy state and starts a single-shot timer, whose
 * timeout resets the widget before it calls the action.
 */
#include "home/devices/SwipeToConfirm.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/MaterialIcons.h"

namespace {

int &swipeHoldMs() {
    static int ms = 2000;
    return ms;
}

}  // namespace

void SwipeToConfirm::setHoldMs(int ms) {
    swipeHoldMs() = ms;
}

SwipeToConfirm::SwipeToConfirm(const QString &label, std::function<void()> onConfirmed,
                               QWidget *parent)
    : QWidget(parent), m_label(label), m_onConfirmed(std::move(onConfirmed)) {
    setObjectName(QStringLiteral("SwipeToConfirm"));
    setMinimumHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_hold.setSingleShot(true);
    connect(&m_hold, &QTimer::timeout, this, [this] {
        // The reset comes before the action because the widget may no longer exist once the action
        // has run.
        m_busy = false;
        m_progress = 0;
        update();
        if (m_onConfirmed) {
            const auto action = m_onConfirmed;  // the action may close this button's screen
            action();
        }
    });
}

// At 320 by 56 the travel is 264, so the thumb, 48 wide, moves from x 4 to x 268 and keeps a
// margin of 4 at both ends. The minimum of 1 keeps the division in mouseMoveEvent valid when the
// widget is no wider than high.
int SwipeToConfirm::travel() const {
    return qMax(1, width() - height());
}

QRect SwipeToConfirm::thumbRect() const {
    const int side = height() - 8;
    return {4 + qRound(m_progress * travel()), 4, side, side};
}

void SwipeToConfirm::mousePressEvent(QMouseEvent *event) {
    if (m_busy || event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint at = event->position().toPoint();
    if (thumbRect().adjusted(-6, -6, 6, 6).contains(at)) {
        m_dragging = true;
        m_grabOffset = at.x() - thumbRect().x();
    }
}

void SwipeToConfirm::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragging) {
        return;
    }
    // Undoes the sum in thumbRect(): with a travel of 264, a grab offset of 10 and the mouse at
    // 146, x is 132 and the progress 0.5.
    const int x = event->position().toPoint().x() - m_grabOffset - 4;
    m_progress = qBound(0.0, qreal(x) / travel(), 1.0);
    update();
}

void SwipeToConfirm::mouseReleaseEvent(QMouseEvent *) {
    if (!m_dragging) {
        return;
    }
    m_dragging = false;
    if (m_progress >= 0.95) {
        m_progress = 1;
        m_busy = true;
        m_hold.start(swipeHoldMs());
    } else {
        m_progress = 0;
    }
    update();
}

void SwipeToConfirm::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = HexColor(appPrimaryColor);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.fillPath(path, primary);
    // What the thumb has passed over is lighter.
    QColor trail = Qt::white;
    trail.setAlphaF(0.18);
    painter.fillPath(path.intersected([&] {
        QPainterPath passed;
        passed.addRect(QRectF(0, 0, thumbRect().right() + 4, height()));
        return passed;
    }()),
                     trail);
    painter.setPen(Qt::white);
    painter.setFont(AppFonts::font(QStringLiteral("Manrope"), 15, 600));
    painter.drawText(rect().adjusted(height(), 0, -8, 0), Qt::AlignCenter,
                     m_busy ? QStringLiteral("Please wait...") : m_label);
    const QRect thumb = thumbRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(thumb);
    painter.setPen(primary);
    painter.setFont(MaterialIcons::font(22));
    painter.drawText(
        thumb, Qt::AlignCenter,
        QString(MaterialIcons::codepoint(m_busy ? QStringLiteral("hourglass_empty")
                                                : QStringLiteral("arrow_forward_ios"))));
}
