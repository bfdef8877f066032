/*
 * Two timers compete to run the work, one started by a widget's paint and one by the time limit;
 * the first to fire runs it and the waiter then deletes itself.
 */
#include "core/async/AfterFirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kNoPaintLimitMs = 1000;

// Watches the application's events until the first paint, then runs the work once.
class FirstFrameWaiter final : public QObject {
public:
    FirstFrameWaiter(QObject *context, std::function<void()> work)
        : QObject(QCoreApplication::instance()), m_context(context), m_work(std::move(work)) {
        QCoreApplication::instance()->installEventFilter(this);
        QTimer::singleShot(kNoPaintLimitMs, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The filter sees the paint before the widget does, so work run right here would hold up
        // that very frame; a zero timer lets the paint through first.
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { fire(); });
        }
        return false;
    }

private:
    void fire() {
        // The other timer may still fire before the deferred deletion.
        if (m_fired) {
            return;
        }
        m_fired = true;
        QCoreApplication::instance()->removeEventFilter(this);
        if (m_context && m_work) {
            m_work();
        }
        deleteLater();
    }

    QPointer<QObject> m_context;
    std::function<void()> m_work;
    bool m_fired = false;
};

}  // namespace

void runAfterFirstFrame(QObject *context, std::function<void()> work) {
    // Without an application there is no event loop to wait on, so the work runs at once.
    if (QCoreApplication::instance() == nullptr) {
        if (work) {
            work();
        }
        return;
    }
    new FirstFrameWaiter(context, std::move(work));
}
