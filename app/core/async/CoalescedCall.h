#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Runs a call once on the next turn of the event loop, however often it was asked for in
// this one (a screen's redraw after many changes). Belongs to its owner, which it outlives
// by nothing: a turn after the owner went never comes.
class CoalescedCall {
public:
    CoalescedCall(QObject *owner, std::function<void()> call)
        : m_owner(owner), m_call(std::move(call)) {}
    CoalescedCall(const CoalescedCall &) = delete;
    CoalescedCall &operator=(const CoalescedCall &) = delete;

    void request() {
        if (m_pending) {
            return;
        }
        m_pending = true;
        QTimer::singleShot(0, m_owner, [this] {
            if (m_pending) {
                m_call();
            }
        });
    }
    // The call ran by other means: the turn asked for does nothing.
    void done() { m_pending = false; }

private:
    QObject *m_owner;
    std::function<void()> m_call;
    bool m_pending = false;
};
