/*
 * Holds a selected tab index; setIndex stores before it emits, so slots reading index() see the
 * new tab.
 */
#include "dashboard/TabController.h"

TabController::TabController(int length, int initialIndex, QObject *parent)
    : QObject(parent), m_length(length), m_index(initialIndex) {}

void TabController::setIndex(int index) {
    if (index < 0 || index >= m_length || index == m_index) {
        return;
    }
    m_index = index;
    Q_EMIT indexChanged(index);
}
