/*
 * Sets up the main window and tray through two method channels, then reacts to the events the
 * runner sends back. Setup is a chain of four calls, each sent only after the one before it
 * succeeded, and the window and tray handlers are attached as their parts become ready. Two flags
 * filled by that chain, m_preventClose and m_trayReady, later decide whether a close hides the
 * window, minimises it or is left alone. Tray clicks and menu choices lead to showWindow or quit.
 */
#include "core/shell/DesktopShell.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/shell/NativeChannels.h"
#include "engine/ChannelNames.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcShell, "tandiro.shell")

using engine::Json;
using engine::MethodResponse;

namespace {
// The messenger is read when the shell is created and both channels are bound to it then, so one
// set later does not reach this shell.
const Provider<DesktopShell> desktopShell{
    "desktopShell", [] { return new DesktopShell(NativeChannels::messenger()); }};
}  // namespace

DesktopShell &DesktopShell::instance() {
    return *appContainer().read(desktopShell);
}

DesktopShell::DesktopShell(engine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent),
      m_window(messenger, QLatin1String(engine::channels::kWindowManager),
               engine::BinaryMessenger::Side::App),
      m_tray(messenger, QLatin1String(engine::channels::kSystemTray),
             engine::BinaryMessenger::Side::App),
      m_exitProcess([](int code) { QCoreApplication::exit(code); }) {}

void DesktopShell::setExitProcess(std::function<void(int)> exitProcess) {
    m_exitProcess = std::move(exitProcess);
}

// The two keys are the ones onTrayMenuItem compares against; changing one here without the other
// makes its menu entry do nothing.
Json DesktopShell::trayMenu() {
    return Json::array({Json{{"key", "show_window"}, {"label", "Open Tandiro"}},
                        Json{{"separator", true}}, Json{{"key", "exit_app"}, {"label", "Exit"}}});
}

QString DesktopShell::trayIconPath() {
    return AppPaths::asset(QStringLiteral("assets/app_icon.ico"));
}

void DesktopShell::init(QObject *context, Completion<> done) {
    // Binding the callback to its context here lets it wait in m_waiting even if the caller is
    // destroyed before the setup ends.
    Completion<> completion(context, std::move(done));
    if (m_initialised) {
        completion();
        return;
    }
    // Queued before the check for a running setup, so a second caller is answered by the first
    // caller's run instead of starting another.
    m_waiting.push_back(std::move(completion));
    if (m_initialising) {
        return;
    }
    m_initialising = true;
    runInitStep(0);
}

// Sends one setup call and goes on to the next from its answer: steps 0 to 3 are calls, and step
// 4, the array's size, means all succeeded. The shell itself is the context of each call, so a
// caller's destruction does not stop a run others wait for.
void DesktopShell::runInitStep(std::size_t step) {
    struct Step {
        const engine::MethodChannel *channel;
        const char *method;
        Json arguments;
    };
    // The order matters. Close prevention comes first, so a failure in a later tray step still
    // leaves closing under the shell's control, and the menu comes last because its success marks
    // the tray as ready.
    const Step steps[] = {
        {&m_window, "setPreventClose", Json{{"isPreventClose", true}}},
        {&m_tray, "setIcon", Json{{"path", trayIconPath().toStdString()}}},
        {&m_tray, "setToolTip", Json{{"text", "Tandiro"}}},
        {&m_tray, "setContextMenu", Json{{"items", trayMenu()}}},
    };
    if (step == std::size(steps)) {
        finishInit(true);
        return;
    }
    const QString method = QLatin1String(steps[step].method);
    NativeChannels::invoke(*steps[step].channel, this, method, steps[step].arguments,
                           [this, step, method](const MethodResponse &response) {
                               if (!response.ok()) {
                                   qCDebug(lcShell).noquote()
                                       << "desktop shell:" << method
                                       << "failed:" << NativeChannels::describe(response);
                                   finishInit(false);
                                   return;
                               }
                               if (method == QLatin1String("setPreventClose")) {
                                   // This stays true when a later step fails. If setIcon fails,
                                   // for instance, m_trayReady is still false and closing
                                   // minimises the window.
                                   m_preventClose = true;
                                   listenToWindow();
                               } else if (method == QLatin1String("setContextMenu")) {
                                   // Only from here on may a close hide the window, since icon and
                                   // menu now exist to bring it back.
                                   m_trayReady = true;
                                   listenToTray();
                               }
                               runInitStep(step + 1);
                           });
}

void DesktopShell::finishInit(bool ok) {
    // Both flags are settled before any callback runs, so a callback that calls init again gets an
    // immediate answer after a success and starts a new run after a failure.
    m_initialising = false;
    m_initialised = ok;
    // The list is moved out first because a callback may call init, which would grow m_waiting
    // while it is being walked.
    const auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (const auto &done : waiting) {
        done();
    }
}

void DesktopShell::listenToWindow() {
    // The handler is held by the channel side and may be called after the shell is gone; the
    // guarded pointer then turns the call into "not implemented".
    QPointer<DesktopShell> self(this);
    m_window.setMethodCallHandler(
        [self](const engine::MethodCall &call, engine::MethodResult result) {
            if (!self || call.method != QLatin1String("onWindowClose")) {
                result.notImplemented();
                return;
            }
            // The runner's call is answered before the shell sends calls of its own about the same
            // window.
            result.success();
            self->onWindowClose();
        });
}

void DesktopShell::listenToTray() {
    QPointer<DesktopShell> self(this);
    m_tray.setMethodCallHandler([self](const engine::MethodCall &call,
                                       engine::MethodResult result) {
        if (!self) {
            result.notImplemented();
            return;
        }
        const QString &m = call.method;
        if (m == QLatin1String("onTrayIconMouseDown")) {
            result.success();
            self->showWindow();
        } else if (m == QLatin1String("onTrayIconRightMouseDown")) {
            result.success();
            NativeChannels::invoke(self->m_tray, self, QStringLiteral("popUpContextMenu"), nullptr);
        } else if (m == QLatin1String("onTrayMenuItemClick")) {
            result.success();
            const Json &args = call.arguments;
            // A click without a text key is acknowledged but has no effect. With {"key":
            // "exit_app"} the value reaches onTrayMenuItem and ends in quit.
            if (args.is_object() && args.contains("key") && args["key"].is_string()) {
                self->onTrayMenuItem(QString::fromStdString(args["key"].get<std::string>()));
            }
        } else {
            result.notImplemented();
        }
    });
}

void DesktopShell::onTrayMenuItem(const QString &key) {
    if (key == QLatin1String("show_window")) {
        showWindow();
    } else if (key == QLatin1String("exit_app")) {
        quit();
    }
}

void DesktopShell::showWindow() {
    NativeChannels::invoke(
        m_window, this, QStringLiteral("show"), nullptr, [this](const MethodResponse &) {
            NativeChannels::invoke(m_window, this, QStringLiteral("focus"), nullptr);
        });
}

void DesktopShell::onWindowClose() {
    if (!m_preventClose) {
        return;
    }
    // Hidden without a tray icon, the window could never be brought back.
    if (!m_trayReady) {
        NativeChannels::invoke(m_window, this, QStringLiteral("minimize"), nullptr);
        return;
    }
    // Setup having succeeded once does not prove the icon is there now, so the tray is asked at
    // each close. Anything but a successful answer of true, including an error or another type,
    // minimises the window.
    NativeChannels::invoke(
        m_tray, this, QStringLiteral("isAvailable"), nullptr,
        [this](const MethodResponse &response) {
            const bool trayShown =
                response.ok() && response.value.is_boolean() && response.value.get<bool>();
            NativeChannels::invoke(m_window, this,
                                   trayShown ? QStringLiteral("hide") : QStringLiteral("minimize"),
                                   nullptr);
        });
}

// Close prevention must be lifted before the window is destroyed. If the runner refuses the first
// call, destroy is not attempted and the exit function runs directly; it also runs when destroy
// fails.
void DesktopShell::quit() {
    NativeChannels::invoke(m_window, this, QStringLiteral("setPreventClose"),
                           Json{{"isPreventClose", false}}, [this](const MethodResponse &response) {
                               if (!response.ok()) {
                                   m_exitProcess(0);
                                   return;
                               }
                               // Cleared only once the runner has confirmed, so after a failed
                               // call the flag still matches the window's state.
                               m_preventClose = false;
                               NativeChannels::invoke(m_window, this, QStringLiteral("destroy"),
                                                      nullptr,
                                                      [this](const MethodResponse &destroyed) {
                                                          if (!destroyed.ok()) {
                                                              m_exitProcess(0);
                                                          }
                                                      });
                           });
}
