/*
 * Draws a rounded box of fixed size around one child and turns a left press and release on it into
 * a tap. The constructor and setColours() both build the fill from a colour string and the stored
 * opacity, and paintEvent() reads fill, border and radii at each paint. Both mouse handlers accept
 * their events even without a tap callback, so clicks on the box do not reach its parent.
 */
#include "components/SimpleContainer.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/HexColor.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcBoxes, "tandiro.components")

SimpleContainer::SimpleContainer(QWidget *child, const QString &color, std::function<void()> onTap,
                                 QMargins padding, qreal height, qreal radius, qreal width,
                                 Options options, QWidget *parent)
    : QWidget(parent),
      m_child(child),
      m_fill(HexColor(color)),
      m_border(options.border),
      m_radii(options.borderRadius.value_or(CornerRadii::all(radius))),
      m_opacity(qBound(0.0, options.opacity, 1.0)),
      m_onTap(std::move(onTap)) {
    m_fill.setAlphaF(float(m_opacity));
    setFixedSize(qMax(0, qRound(width)), qMax(0, qRound(height)));
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    // A null child gives an empty box. Adding a child to the layout makes this widget its parent
    // and so its owner.
    if (m_child) {
        layout->addWidget(m_child);
    }
}

void SimpleContainer::setColours(const QString &color, std::optional<BoxBorder> border) {
    m_fill = HexColor(color);
    // The new colour brings its own alpha, so the stored opacity has to be applied again.
    m_fill.setAlphaF(float(m_opacity));
    // The border is replaced as well: passing none removes the present one.
    m_border = border;
    update();
}

void SimpleContainer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    painter.fillPath(roundedBoxPath(box, m_radii), m_fill);
    if (m_border && m_border->width > 0) {
        // The border lies inside the box, as the fill does.
        const qreal half = m_border->width / 2;
        // The path runs half a border width inside the box, so its radii shrink by the same amount
        // to keep the stroke's outer edge on the fill's edge. Radius 12 with a border of 2 gives
        // 11; radii below half the width stop at 0.
        CornerRadii inner = m_radii;
        for (qreal *r : {&inner.topLeft, &inner.topRight, &inner.bottomRight, &inner.bottomLeft}) {
            *r = qMax(0.0, *r - half);
        }
        QPen pen(m_border->color, m_border->width);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedBoxPath(box.adjusted(half, half, -half, -half), inner));
    }
}

void SimpleContainer::mousePressEvent(QMouseEvent *event) {
    // Each press overwrites the flag, so pressing another button while the left one is held
    // cancels the tap.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void SimpleContainer::mouseReleaseEvent(QMouseEvent *event) {
    const bool tapped = m_pressed && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (!tapped) {
        return;
    }
    if (m_onTap) {
        // The callback runs last, with the press already forgotten and the event accepted.
        m_onTap();
    } else {
        qCDebug(lcBoxes) << "no click define";
    }
}
