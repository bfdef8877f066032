#pragma once

#include <QObject>

#include "core/async/Completion.h"

// A signal that fires once for the life of the process: waiters added before it
// fires run when it does, waiters added after run on the next turn of the event loop.
// Completing it again does nothing.
class OneShotSignal final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OneShotSignal)
public:
    explicit OneShotSignal(QObject *parent = nullptr) : QObject(parent) {}

    bool isCompleted() const { return m_completed; }
    // True when this call completed it.
    bool complete();
    // Runs fn once the signal has fired, unless context is gone by then.
    void whenComplete(QObject *context, Completion<> fn);

Q_SIGNALS:
    void completed();

private:
    bool m_completed = false;
};
