/*
 * Late waiters go through a zero timer and early ones through a single-shot connection, so none
 * runs inside whenComplete().
 */
#include "core/async/OneShotSignal.h"

#include <QPointer>
#include <QTimer>

bool OneShotSignal::complete() {
    if (m_completed) {
        return false;
    }
    // Set before the emit, so a waiter that calls back in finds it completed.
    m_completed = true;
    Q_EMIT completed();
    return true;
}

void OneShotSignal::whenComplete(QObject *context, Completion<> fn) {
    QObject *receiver = context != nullptr ? context : this;
    if (m_completed) {
        QTimer::singleShot(0, receiver, std::move(fn));
        return;
    }
    connect(this, &OneShotSignal::completed, receiver, std::move(fn), Qt::SingleShotConnection);
}
