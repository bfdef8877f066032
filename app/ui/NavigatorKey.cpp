/*
 * Both accessors read one guarded pointer, null before attachment and after destruction.
 */
#include "ui/NavigatorKey.h"

#include "ui/Navigator.h"

NavigatorKey navigatorKey;

Navigator *NavigatorKey::currentState() const {
    return m_navigator.data();
}

QWidget *NavigatorKey::currentContext() const {
    return m_navigator.data();
}
