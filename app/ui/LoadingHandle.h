#pragma once

#include <QPointer>

#include <memory>

#include "ui/NavRoute.h"

// Names one loading dialog, so that closing it closes that dialog and nothing else
// (a sheet opened above it stays). Copies name the same dialog. A handle closed
// before its dialog opened keeps it from opening.
class LoadingHandle final {
public:
    LoadingHandle() : m_state(std::make_shared<State>()) {}

    bool isOpen() const { return m_state->route && m_state->route->isActive(); }
    bool isClosed() const { return m_state->closed; }
    NavRoute *route() const { return m_state->route.data(); }

    void close() const {
        m_state->closed = true;
        if (isOpen()) {
            m_state->route->close();
        }
    }

    // For the operations that open the dialog.
    void attach(NavRoute *route) const {
        m_state->route = route;
        if (m_state->closed && isOpen()) {
            route->close();
        }
    }

private:
    struct State {
        QPointer<NavRoute> route;
        bool closed = false;
    };
    std::shared_ptr<State> m_state;
};
