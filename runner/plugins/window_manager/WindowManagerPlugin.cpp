/*
 * Carries out the application's window commands and turns close requests into events while
 * prevent-close is on. The plugin is both the handler of its channel and an event filter on the
 * main window. The two sides share m_preventClose: "setPreventClose" writes it through handle(),
 * eventFilter() reads it on a close event, and destroyWindow() clears it to let the close through.
 */
#include "runner/plugins/window_manager/WindowManagerPlugin.h"

#include <QCloseEvent>
#include <QEvent>

#include "engine/ChannelNames.h"
#include "engine/PluginRegistrar.h"

namespace runner {

void WindowManagerPlugin::registerWith(engine::PluginRegistrar *registrar) {
    // The window becomes the parent and deletes the plugin along with itself, so no pointer is
    // kept here.
    new WindowManagerPlugin(registrar, registrar->window());
}

WindowManagerPlugin::WindowManagerPlugin(engine::PluginRegistrar *registrar, QObject *parent)
    : QObject(parent),
      m_channel(registrar->messenger(), QLatin1String(engine::channels::kWindowManager),
                engine::BinaryMessenger::Side::Platform),
      m_window(registrar->window()) {
    if (m_window) {
        m_window->installEventFilter(this);
    }
    // The handler holds a guarded pointer, since it may be called after the window has taken the
    // plugin with it; such calls get the error "gone".
    QPointer<WindowManagerPlugin> self(this);
    m_channel.setMethodCallHandler(
        [self](const engine::MethodCall &call, engine::MethodResult result) {
            if (!self) {
                result.error(QStringLiteral("gone"), QStringLiteral("The window is gone"));
                return;
            }
            self->handle(call, result);
        });
}

void WindowManagerPlugin::handle(const engine::MethodCall &call,
                                 const engine::MethodResult &result) {
    const QString &m = call.method;
    if (!m_window) {
        result.error(QStringLiteral("no_window"), QStringLiteral("There is no main window"));
        return;
    }
    if (m == QLatin1String("setPreventClose")) {
        // Takes a bare boolean or an object with "isPreventClose"; an object without that key
        // turns prevent-close off.
        m_preventClose = call.arguments.is_boolean()
                             ? call.arguments.get<bool>()
                             : call.arguments.value("isPreventClose", false);
        result.success();
    } else if (m == QLatin1String("isPreventClose")) {
        result.success(m_preventClose);
    } else if (m == QLatin1String("show")) {
        // showNormal() also brings back a minimised window; raising and activating then put it in
        // front with the focus.
        m_window->showNormal();
        m_window->raise();
        m_window->activateWindow();
        result.success();
    } else if (m == QLatin1String("hide")) {
        m_window->hide();
        result.success();
    } else if (m == QLatin1String("minimize")) {
        m_window->showMinimized();
        result.success();
    } else if (m == QLatin1String("focus")) {
        m_window->raise();
        m_window->activateWindow();
        result.success();
    } else if (m == QLatin1String("isVisible")) {
        result.success(m_window->isVisible());
    } else if (m == QLatin1String("destroy")) {
        // The reply goes out before the close, which may end the window and this plugin with it.
        result.success();
        destroyWindow();
    } else {
        result.notImplemented();
    }
}

void WindowManagerPlugin::destroyWindow() {
    // Has to come before close(): with the flag still on, eventFilter() would hold back this close
    // too and report it as "onWindowClose".
    m_preventClose = false;
    if (m_window) {
        m_window->close();
    }
}

bool WindowManagerPlugin::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose) {
        // Ignoring the event tells Qt that the close was refused, and returning true keeps it from
        // reaching the window, which could accept it again.
        event->ignore();
        m_channel.invokeMethod(QStringLiteral("onWindowClose"));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace runner
