#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "engine/MethodChannel.h"

namespace engine {
class PluginRegistrar;
}

namespace runner {

// Hides, shows, focuses and destroys the main window for the application, and can
// hold back close requests: with prevent-close on, a close request becomes the
// event "onWindowClose" to the application instead of closing the window.
class WindowManagerPlugin final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowManagerPlugin)
public:
    static void registerWith(engine::PluginRegistrar *registrar);

    WindowManagerPlugin(engine::PluginRegistrar *registrar, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handle(const engine::MethodCall &call, const engine::MethodResult &result);
    void destroyWindow();

    engine::MethodChannel m_channel;
    QPointer<QWidget> m_window;
    bool m_preventClose = false;
};

}  // namespace runner
