#pragma once

#include <map>

#include "core/async/TimerSource.h"

// Timers that fire only when the test moves the clock on.
class ManualTimers final : public TimerSource {
public:
    Handle schedule(std::chrono::milliseconds delay, std::function<void()> fn) override {
        const Handle handle = ++m_last;
        m_pending.emplace(handle, Pending{m_now + delay, std::move(fn)});
        return handle;
    }

    void cancel(Handle handle) override { m_pending.erase(handle); }

    // Moves the clock on by `by`, firing every call that falls due on the way, in
    // time order (the earlier scheduled first on a tie).
    void advance(std::chrono::milliseconds by) {
        const auto target = m_now + by;
        for (;;) {
            auto next = m_pending.end();
            for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
                if (it->second.due <= target &&
                    (next == m_pending.end() || it->second.due < next->second.due)) {
                    next = it;
                }
            }
            if (next == m_pending.end()) {
                break;
            }
            m_now = next->second.due;
            auto fn = std::move(next->second.fn);
            m_pending.erase(next);
            fn();
        }
        m_now = target;
    }

    std::size_t pendingCount() const { return m_pending.size(); }

private:
    struct Pending {
        std::chrono::milliseconds due;
        std::function<void()> fn;
    };
    std::map<Handle, Pending> m_pending;
    std::chrono::milliseconds m_now{0};
    Handle m_last = 0;
};
