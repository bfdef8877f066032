#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <type_traits>
#include <utility>

// How every asynchronous operation of the app reports its result: the caller passes
// a context object and a function; the operation calls the completion exactly once,
// on the UI thread, after its reply handler has finished updating state. When the
// context has been destroyed by then, the function is skipped.
//
//   provider->getserverhealth(this, [this](bool ok) { ... });
//
// A completion built without a context always runs; an empty one does nothing.
// Copies share the context and the function (a copy is not wrapped in another).
template <class T = void>
class Completion {
public:
    Completion() = default;
    template <class F>
    Completion(QObject *context, F &&fn)
        : m_context(context), m_guarded(context != nullptr), m_fn(std::forward<F>(fn)) {}
    // Not for Completion itself: copies and moves must not wrap the completion in
    // another one (which would recurse without end).
    template <class F, class = std::enable_if_t<std::is_invocable_v<F, const T &> &&
                                                !std::is_same_v<std::decay_t<F>, Completion>>>
    Completion(F &&fn) : m_fn(std::forward<F>(fn)) {}

    void operator()(const T &value) const {
        if (m_fn && (!m_guarded || m_context)) {
            m_fn(value);
        }
    }
    explicit operator bool() const { return bool(m_fn); }

private:
    QPointer<QObject> m_context;
    bool m_guarded = false;
    std::function<void(const T &)> m_fn;
};

template <>
class Completion<void> {
public:
    Completion() = default;
    template <class F>
    Completion(QObject *context, F &&fn)
        : m_context(context), m_guarded(context != nullptr), m_fn(std::forward<F>(fn)) {}
    template <class F, class = std::enable_if_t<std::is_invocable_v<F> &&
                                                !std::is_same_v<std::decay_t<F>, Completion>>>
    Completion(F &&fn) : m_fn(std::forward<F>(fn)) {}

    void operator()() const {
        if (m_fn && (!m_guarded || m_context)) {
            m_fn();
        }
    }
    explicit operator bool() const { return bool(m_fn); }

private:
    QPointer<QObject> m_context;
    bool m_guarded = false;
    std::function<void()> m_fn;
};
