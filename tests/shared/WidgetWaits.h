#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSize>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Waits for what a click or a look at a widget relies on, instead of a fixed sleep: a
// loaded machine may take any time to show a page, a bounded wait for its state does not.
namespace widgetwaits {

// Generous: the suite runs side by side on a busy machine.
inline constexpr int kTimeoutMs = 10000;

// Applies the layouts already asked for, so that geometry read next is the final one.
inline void applyLayouts() {
    // A layout setting geometry may ask its children's layouts in turn.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// Runs the work that what was just done queued (deferred calls, zero timers, deletions), without
// waiting for time to pass: what needs a reply or a timer is waited for by its state.
inline void runQueued() {
    // A queued call may queue the next one; a few rounds run such a chain out.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The widget shown in an exposed window, what its showing queued run (a screen may build
// its content a turn later) and its layouts applied.
inline bool laidOut(QWidget *widget, int timeoutMs = kTimeoutMs) {
    const QPointer<QWidget> guard(widget);
    const bool shown = QTest::qWaitFor(
        [&guard] {
            if (!guard || !guard->isVisible()) {
                return false;
            }
            const QWindow *window = guard->window()->windowHandle();
            return window != nullptr && window->isExposed();
        },
        timeoutMs);
    if (!shown) {
        return false;
    }
    runQueued();
    applyLayouts();
    return !guard.isNull();
}

// A window resized, once its new size has reached it and its layouts are applied.
inline bool resizedTo(QWidget *window, const QSize &size, int timeoutMs = kTimeoutMs) {
    const QPointer<QWidget> guard(window);
    window->resize(size);
    const bool done =
        QTest::qWaitFor([&guard, size] { return !guard || guard->size() == size; }, timeoutMs);
    if (!done || !guard) {
        return false;
    }
    applyLayouts();
    return true;
}

// The widget shown, laid out and drawn once, and what waits for a first frame run.
inline bool drawn(QWidget *widget, int timeoutMs = kTimeoutMs) {
    const QPointer<QWidget> guard(widget);
    if (!laidOut(widget, timeoutMs)) {
        return false;
    }
    guard->repaint();
    runQueued();
    return !guard.isNull();
}

// The widget drawn once the animations in its window that end (entrances, fades) have ended;
// one that loops for good (a spinner) is not waited for, nor one restarted past the limit.
inline bool settled(QWidget *widget, int timeoutMs = kTimeoutMs) {
    const QPointer<QWidget> guard(widget);
    if (!laidOut(widget, timeoutMs)) {
        return false;
    }
    (void)QTest::qWaitFor(
        [&guard] {
            if (!guard) {
                return true;
            }
            for (const QAbstractAnimation *animation :
                 guard->window()->findChildren<QAbstractAnimation *>()) {
                if (animation->state() == QAbstractAnimation::Running &&
                    animation->loopCount() != -1) {
                    return false;
                }
            }
            return true;
        },
        timeoutMs);
    return drawn(widget, timeoutMs);
}

// A shown child of root of type W named name (any name when empty), laid out; one closed
// and not yet deleted is passed over.
template <class W>
W *shownChild(QObject *root, const QString &name = {}, int timeoutMs = kTimeoutMs) {
    const QPointer<QObject> guard(root);
    QPointer<W> found;
    const bool shown = QTest::qWaitFor(
        [&] {
            if (!guard) {
                return false;
            }
            for (W *child : guard->findChildren<W *>(name)) {
                if (child->isVisible()) {
                    found = child;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (!shown || !found || !laidOut(found, timeoutMs)) {
        return nullptr;
    }
    return found;
}

// Whether a tap on the middle of w reaches it: shown, and no page, sheet, snack or barrier
// of its window over that point.
inline bool reachable(QWidget *w) {
    if (w == nullptr || !w->isVisible()) {
        return false;
    }
    QWidget *window = w->window();
    QWidget *hit = window->childAt(w->mapTo(window, w->rect().center()));
    return hit == w || (hit != nullptr && w->isAncestorOf(hit));
}

// w laid out and reachable by a tap, as a user would next tap it.
inline bool tappable(QWidget *w, int timeoutMs = kTimeoutMs) {
    const QPointer<QWidget> guard(w);
    return laidOut(w, timeoutMs) && QTest::qWaitFor(
                                        [&guard] {
                                            applyLayouts();
                                            return reachable(guard);
                                        },
                                        timeoutMs);
}

}  // namespace widgetwaits
