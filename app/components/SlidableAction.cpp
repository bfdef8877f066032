/*
 * Draws a flat, optionally rounded button and turns a left press and release inside it into a call
 * of press(). The press handler only notes the button; the release handler decides whether the
 * pair counts. press() runs the callback and, with autoClose set, then closes the controller found
 * for this widget.
 */
#include "components/SlidableAction.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "components/MaterialIcon.h"
#include "components/Slidable.h"
#include "components/SlidableController.h"

CustomSlidableAction::CustomSlidableAction(QWidget *child, Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params)) {
    setObjectName(QStringLiteral("SlidableAction"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child != nullptr) {
        // Lets presses on the content fall through to this widget, which does the press tracking.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(child, 0, Qt::AlignCenter);
    }
    setCursor(Qt::PointingHandCursor);
}

void CustomSlidableAction::press() {
    // The callback may remove the row and this action with it: everything needed after it
    // is taken first, and this is not used again.
    const QPointer<SlidableController> controller =
        m_params.autoClose ? Slidable::of(this) : nullptr;
    const std::function<void(QWidget *)> onPressed = m_params.onPressed;
    if (onPressed) {
        onPressed(this);
    }
    // Null when autoClose is off, and also when the callback destroyed the controller, as QPointer
    // clears itself.
    if (controller) {
        controller->close();
    }
}

void CustomSlidableAction::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_params.backgroundColor);
    painter.drawRoundedRect(QRectF(rect()), m_params.borderRadius, m_params.borderRadius);
}

void CustomSlidableAction::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button() == Qt::LeftButton;
}

void CustomSlidableAction::mouseReleaseEvent(QMouseEvent *event) {
    if (m_pressed && rect().contains(event->position().toPoint())) {
        // Cleared before press(), after which this object may be gone.
        m_pressed = false;
        press();
        return;
    }
    m_pressed = false;
}

SlidableAction::SlidableAction(const QString &icon, Params params, QWidget *parent)
    : CustomSlidableAction(new MaterialIcon(icon, 24, params.foregroundColor), params, parent) {}
