#pragma once

#include <QVariant>

#include "core/async/Completion.h"

// The result of a page, route or sheet: completed once, when it goes away, with the
// value it was closed with or with nothing (an invalid QVariant). The completion runs
// on a later turn of the event loop, never inside the call that removed the page, so
// a handler that opens the next page finds the navigation state settled.
class PendingResult final {
    Q_DISABLE_COPY_MOVE(PendingResult)
public:
    explicit PendingResult(Completion<QVariant> done = {});

    bool isCompleted() const { return m_completed; }
    // Only the first call counts.
    void complete(const QVariant &value = {});

private:
    Completion<QVariant> m_done;
    bool m_completed = false;
};
