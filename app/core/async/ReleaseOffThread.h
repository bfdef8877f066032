#pragma once

#include <QThreadPool>

#include <memory>
#include <utility>

// Lets a large value go on a worker thread: freeing thousands of records takes longer than
// a frame. Only for values whose parts are safe to free on any thread (implicitly shared Qt
// values, plain records); the caller keeps no reference to them.
template <class T>
void releaseOffThread(T &&value) {
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}
