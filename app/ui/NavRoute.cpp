/*
 * Leaves removal to the navigator, which takes the route off its stack and clears m_active in the
 * same call.
 */
#include "ui/NavRoute.h"

#include <QWidget>

#include "ui/Navigator.h"

NavRoute::NavRoute(Navigator *navigator, QString name, Kind kind, Completion<QVariant> done)
    : QObject(navigator),
      m_navigator(navigator),
      m_name(std::move(name)),
      m_kind(kind),
      m_result(std::move(done)) {}

Navigator *NavRoute::navigator() const {
    return m_navigator.data();
}

bool NavRoute::isCurrent() const {
    return m_active && m_navigator && m_navigator->topRoute() == this;
}

// A second call does nothing, because removeRoute() clears m_active before it completes the
// result.
void NavRoute::close(const QVariant &result) {
    if (m_active && m_navigator) {
        m_navigator->removeRoute(this, result);
    }
}

bool NavRoute::maybeClose() {
    if (!m_active || !allowsBack()) {
        return false;
    }
    close();
    return true;
}

// Climbs to each widget whose parent is a navigator and compares it with that navigator's layers,
// so with nested navigators the innermost match wins.
NavRoute *NavRoute::of(const QWidget *widget) {
    for (const QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
        auto *navigator = qobject_cast<Navigator *>(w->parentWidget());
        if (navigator == nullptr) {
            continue;
        }
        for (NavRoute *route : navigator->routes()) {
            if (route->layer() == w) {
                return route;
            }
        }
    }
    return nullptr;
}
