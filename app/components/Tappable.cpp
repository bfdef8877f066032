/*
 * Centres a child in a padded widget and runs an action when a left press and its release both
 * fall inside.
 */
#include "components/Tappable.h"

#include <QHBoxLayout>
#include <QMouseEvent>

Tappable::Tappable(QWidget *child, std::function<void()> onTap, QWidget *parent, QMargins padding)
    : QWidget(parent), m_onTap(std::move(onTap)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    if (child != nullptr) {
        layout->addWidget(child, 0, Qt::AlignCenter);
    }
    setCursor(Qt::PointingHandCursor);
}

void Tappable::tap() {
    if (m_onTap) {
        m_onTap();
    }
}

void Tappable::mousePressEvent(QMouseEvent *event) {
    // Any other button clears the flag, so its release runs nothing.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void Tappable::mouseReleaseEvent(QMouseEvent *event) {
    const bool inside = rect().contains(event->position().toPoint());
    if (m_pressed && inside && event->button() == Qt::LeftButton) {
        // Reset first, as no member may be touched after tap().
        m_pressed = false;
        tap();  // may delete this
        return;
    }
    m_pressed = false;
}
