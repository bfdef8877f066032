/*
 * Runs delayed calls on Qt's event loop, one single-shot QTimer for each call. The map from handle
 * to timer and function is the only record of what is pending. Firing and cancelling both remove
 * the entry, so whichever comes second finds nothing.
 */
#include "core/async/TimerSource.h"

#include <QObject>
#include <QTimer>

#include <unordered_map>

namespace {

class SystemTimerSource final : public TimerSource {
public:
    Handle schedule(std::chrono::milliseconds delay, std::function<void()> fn) override {
        const Handle handle = ++m_last;
        auto *timer = new QTimer(&m_owner);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &m_owner, [this, handle] {
            auto it = m_pending.find(handle);
            if (it == m_pending.end()) {
                return;
            }
            // Function and entry are taken out before the call, so fn may schedule or cancel, even
            // its own handle, without upsetting this code.
            std::function<void()> call = std::move(it->second.fn);
            // Not deleted at once, as this timer is still emitting timeout.
            it->second.timer->deleteLater();
            m_pending.erase(it);
            call();
        });
        m_pending.emplace(handle, Pending{timer, std::move(fn)});
        timer->start(delay);
        return handle;
    }

    void cancel(Handle handle) override {
        auto it = m_pending.find(handle);
        if (it != m_pending.end()) {
            delete it->second.timer;
            m_pending.erase(it);
        }
    }

private:
    struct Pending {
        QTimer *timer;
        std::function<void()> fn;
    };
    QObject m_owner;  // parent of the timers, so they die with the source
    std::unordered_map<Handle, Pending> m_pending;
    Handle m_last = 0;
};

}  // namespace

std::unique_ptr<TimerSource> TimerSource::makeSystem() {
    return std::make_unique<SystemTimerSource>();
}
