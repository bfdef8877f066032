/*
 * Lays out a modal route's content from its options and turns mouse and key input into closing the
 * route. contentRect() works out the resting place, and placeContent() applies it, shifted down by
 * the current drag offset, whenever the layer resizes, the content asks for a new layout or a drag
 * moves on. A drag passes from press to move to release through shared fields, and the release
 * either closes the route or puts the sheet back.
 */
#include "ui/ModalLayer.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/NavRoute.h"

namespace {
// A sheet flung down faster than this closes, however little it moved.
constexpr qreal flingVelocity = 700;
}  // namespace

ModalLayer::ModalLayer(const ModalOptions &options, QWidget *parent)
    : QWidget(parent), m_options(options) {
    // Lets a click or Tab give the layer itself the focus, so Escape arrives here even when the
    // content has no field to hold it.
    setFocusPolicy(Qt::StrongFocus);
    m_clock.start();
}

void ModalLayer::setContent(QWidget *content) {
    m_content = content;
    if (content == nullptr) {
        return;
    }
    content->setParent(this);
    content->installEventFilter(this);
    placeContent();
    // setParent() leaves a widget hidden, so it has to be shown again, here only after it has its
    // geometry.
    content->show();
}

// A full-width bottom sheet asking for 270 px, in a 400 by 800 layer with maxWidth 640 and
// maxHeightFactor 0.5, gets width 400, a height limit of 400 and y = 800 - 270 = 530.
QRect ModalLayer::contentRect() const {
    if (!m_content) {
        return {};
    }
    const QRect area = rect();
    if (m_options.placement == ModalOptions::Placement::Fill) {
        return area;
    }
    const int margin =
        m_options.placement == ModalOptions::Placement::Centre ? m_options.margin : 0;
    int width = std::max(0, std::min(m_options.maxWidth, area.width() - 2 * margin));
    if (!m_options.fullWidth) {
        // As wide as the content asks, and never narrower than its buttons need.
        width = std::min(
            width, std::max({m_content->sizeHint().width(), m_content->minimumSizeHint().width(),
                             m_content->minimumWidth()}));
    }
    const int maxHeight = std::max(
        0, std::min(int(area.height() * m_options.maxHeightFactor), area.height() - 2 * margin));
    // Depends on the width settled above, since wrapped text grows taller as it gets narrower.
    int height = m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                : m_content->sizeHint().height();
    // The content's minimum height can raise its hint, but the limit wins over both. maxHeight is
    // never below 0, which keeps the clamp's bounds in order.
    height = std::clamp(std::max(height, m_content->minimumHeight()), 0, maxHeight);
    const int x = (area.width() - width) / 2;
    const int y = m_options.placement == ModalOptions::Placement::Bottom
                      ? area.height() - height
                      : (area.height() - height) / 2;
    return {x, y, width, height};
}

void ModalLayer::setBackdrop(const QImage &image) {
    m_backdrop = image;
    update();
}

void ModalLayer::placeContent() {
    if (m_content) {
        m_content->setGeometry(contentRect().translated(0, m_dragOffset));
    }
}

void ModalLayer::backRequest() {
    if (m_route) {
        m_route->maybeClose();
    }
}

bool ModalLayer::eventFilter(QObject *watched, QEvent *event) {
    // No layout manages the content, so its changed size hint takes effect only through this call.
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        placeContent();
    }
    return QWidget::eventFilter(watched, event);
}

void ModalLayer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (!m_backdrop.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Stretched over the whole layer, so the image may have fewer pixels than the layer, as
        // the half-size blurred one does.
        painter.drawImage(rect(), m_backdrop);
    }
    if (m_options.barrierColor.alpha() > 0) {
        painter.fillRect(rect(), m_options.barrierColor);
    }
}

void ModalLayer::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeContent();
}

void ModalLayer::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape counts as a tap on the barrier.
        if (m_options.barrierDismissible) {
            backRequest();
        }
        // Accepted even when the barrier is not dismissible, so the key does not travel on to the
        // parent.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalLayer::mousePressEvent(QMouseEvent *event) {
    // Presses the content did not take arrive here too: only those outside it are
    // barrier taps.
    const bool onContent = m_content && m_content->geometry().contains(event->position().toPoint());
    if (!onContent) {
        if (event->button() == Qt::LeftButton && m_options.barrierDismissible) {
            backRequest();
        }
        event->accept();
        return;
    }
    if (m_options.draggable && m_options.placement == ModalOptions::Placement::Bottom &&
        event->button() == Qt::LeftButton) {
        m_dragging = true;
        // Stored so that y - m_dragStartY gives the sheet's offset directly.
        m_dragStartY = event->globalPosition().y() - m_dragOffset;
        m_lastY = event->globalPosition().y();
        m_lastMs = m_clock.elapsed();
        m_velocity = 0;
    }
    event->accept();
}

void ModalLayer::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragging) {
        return;
    }
    const qreal y = event->globalPosition().y();
    const qint64 now = m_clock.elapsed();
    // Two moves within the same millisecond keep the earlier velocity, which avoids dividing by
    // zero. 12 px in 16 ms gives 750 px/s, enough for a fling.
    if (now > m_lastMs) {
        m_velocity = (y - m_lastY) * 1000.0 / qreal(now - m_lastMs);
    }
    m_lastY = y;
    m_lastMs = now;
    // Dragging above the resting place counts as 0, so the sheet never rises off the bottom edge.
    m_dragOffset = std::max(0, int(y - m_dragStartY));
    placeContent();
}

void ModalLayer::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_dragging) {
        return;
    }
    m_dragging = false;
    const int height = contentRect().height();
    // For a sheet 270 px high, an offset of 136 closes and 135 does not, unless the last velocity
    // was above the limit.
    const bool closes = m_dragOffset > height / 2 || m_velocity > flingVelocity;
    m_dragOffset = 0;
    if (closes && m_route) {
        // A drag closes the sheet whatever the barrier setting.
        m_route->close();
    } else {
        placeContent();
    }
    event->accept();
}
