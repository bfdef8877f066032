#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

// Delayed calls on the event loop. Behind an interface so that tests can move time
// by hand instead of waiting for it.
class TimerSource {
public:
    using Handle = quint64;  // never 0

    virtual ~TimerSource() = default;

    // Calls fn once after delay, on the UI thread, unless cancelled first.
    virtual Handle schedule(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
    // Forgets a pending call; an unknown or spent handle is ignored.
    virtual void cancel(Handle handle) = 0;

    // The event loop's own timers. Pending calls die with the returned object.
    static std::unique_ptr<TimerSource> makeSystem();
};
