#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <cstdio>

namespace engine {

// With TANDIRO_TRACE_FIRST_PAINT set, writes "first frame painted" to stderr once the
// first paint of `root` or of a widget inside it has gone through. Start-up measurements
// wait for that line; without the variable nothing is installed. Header-only, so a bare
// Qt window can carry the same probe without linking the engine.
class FirstPaintTrace final : public QObject {
public:
    static void watch(QWidget *root) {
        QCoreApplication *app = QCoreApplication::instance();
        // Once per application: the mark lives on the application object, not in a static.
        constexpr char kWatching[] = "tandiroFirstPaintWatched";
        if (!app || app->property(kWatching).toBool() || !root ||
            qEnvironmentVariableIsEmpty("TANDIRO_TRACE_FIRST_PAINT")) {
            return;
        }
        app->setProperty(kWatching, true);
        app->installEventFilter(new FirstPaintTrace(root));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint || !m_root || !watched->isWidgetType()) {
            return false;
        }
        auto *widget = static_cast<QWidget *>(watched);
        if (widget == m_root || m_root->isAncestorOf(widget)) {
            QCoreApplication::instance()->removeEventFilter(this);
            // Written on the next turn, once this paint and its flush are done.
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                std::fputs("first frame painted\n", stderr);
                std::fflush(stderr);
            });
            deleteLater();
        }
        return false;
    }

private:
    explicit FirstPaintTrace(QWidget *root) : QObject(QCoreApplication::instance()), m_root(root) {}

    QPointer<QWidget> m_root;
};

}  // namespace engine
