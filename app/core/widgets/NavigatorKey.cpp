/*
 * Defines the global navigator key, whose two accessors return the same pointer.
 */
#include "core/widgets/NavigatorKey.h"

#include "core/widgets/Navigator.h"

NavigatorKey navigatorKey;

Navigator *NavigatorKey::currentState() const {
    return m_navigator.data();
}

QWidget *NavigatorKey::currentContext() const {
    return m_navigator.data();
}
