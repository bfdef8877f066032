#pragma once

#include <QCoreApplication>
#include <QVariant>

#include <memory>

#include "core/async/Completion.h"

// Records what a page, route or sheet hands back to its opener.
class ResultProbe {
public:
    Completion<QVariant> completion() const {
        return [state = m_state](const QVariant &value) {
            ++state->calls;
            state->value = value;
        };
    }
    int calls() const { return m_state->calls; }
    QVariant value() const { return m_state->value; }
    bool gotNothing() const { return m_state->calls == 1 && !m_state->value.isValid(); }

private:
    struct State {
        int calls = 0;
        QVariant value;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Runs what the event loop has queued (results, merged notifications, deletions).
inline void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
