/*
 * Watches a list's viewport and calls the refresh callback on an upward wheel turn at the top.
 */
#include "components/WheelPull.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

// The viewport is the parent, so the filter is deleted with it.
WheelPull::WheelPull(QAbstractScrollArea *list, std::function<void()> refresh)
    : QObject(list->viewport()), m_list(list), m_refresh(std::move(refresh)) {}

void WheelPull::attach(QAbstractScrollArea *list, std::function<void()> refresh) {
    list->viewport()->installEventFilter(new WheelPull(list, std::move(refresh)));
}

bool WheelPull::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Wheel && m_refresh) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->angleDelta().y() > 0 && m_list->verticalScrollBar()->value() == 0) {
            m_refresh();
        }
    }
    // The event is not consumed, so the list still handles the wheel.
    return QObject::eventFilter(watched, event);
}
