#pragma once

#include <QPointer>

class Navigator;
class QWidget;

// Reaches the window's root navigator from code outside the widget tree (reply
// handlers, realtime handlers, notification handling). The root navigator attaches
// itself with Navigator::setKey(navigatorKey).
class NavigatorKey final {
public:
    NavigatorKey() = default;
    Q_DISABLE_COPY_MOVE(NavigatorKey)

    Navigator *currentState() const;
    // The navigator as a context for the operations that take one.
    QWidget *currentContext() const;

private:
    friend class Navigator;
    QPointer<Navigator> m_navigator;
};

// The key of the application's root navigator.
extern NavigatorKey navigatorKey;
