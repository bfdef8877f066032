/*
 * Hands the first value to the completion through the application's event queue.
 */
#include "core/async/PendingResult.h"

#include <QCoreApplication>

PendingResult::PendingResult(Completion<QVariant> done) : m_done(std::move(done)) {}

void PendingResult::complete(const QVariant &value) {
    if (m_completed) {
        return;
    }
    m_completed = true;
    if (!m_done) {
        return;
    }
    // The lambda holds copies, so this object may be destroyed before the call runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = m_done, value] { done(value); },
        Qt::QueuedConnection);
}
