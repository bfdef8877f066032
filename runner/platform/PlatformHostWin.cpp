// Windows side of the runner: console, COM, console control events, the
// AppsUseLightTheme value and the dark title bar. Compiled only on Windows.
#include <windows.h>

#include <dwmapi.h>
#include <io.h>
#include <objbase.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <mutex>

#include "runner/platform/PlatformHost.h"

namespace runner {

namespace {

constexpr DWORD kUseImmersiveDarkMode = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr wchar_t kThemeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kThemeValue[] = L"AppsUseLightTheme";

// Returns false when the value cannot be read.
bool readAppsUseLightTheme(DWORD *value) {
    DWORD size = sizeof(*value);
    return RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kThemeValue, RRF_RT_REG_DWORD, nullptr, value,
                        &size) == ERROR_SUCCESS;
}

void attachDebugConsole() {
    if (!AllocConsole()) {
        return;
    }
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout)) {
        _dup2(_fileno(stdout), 1);
    }
    if (freopen_s(&unused, "CONOUT$", "w", stderr)) {
        _dup2(_fileno(stdout), 2);
    }
    std::ios::sync_with_stdio();
}

// Windows ends the process soon after the handler of a closed console returns; this
// long the handler waits, so the application can end in order first.
constexpr DWORD kConsoleCloseGraceMs = 4500;

// Lives on the UI thread and calls the quit road there. The console control handler
// runs on a thread the system starts for it, so it only posts to the relay, and the
// mutex keeps it from posting to a relay that is being destroyed.
class QuitRelay;
std::mutex g_quitMutex;
QuitRelay *g_quitRelay = nullptr;

BOOL WINAPI onConsoleControl(DWORD event);

class QuitRelay final : public QObject {
    Q_DISABLE_COPY_MOVE(QuitRelay)
public:
    QuitRelay(QObject *context, std::function<void()> onQuit)
        : QObject(context), m_onQuit(std::move(onQuit)) {}
    ~QuitRelay() override {
        {
            const std::lock_guard<std::mutex> lock(g_quitMutex);
            if (g_quitRelay == this) {
                g_quitRelay = nullptr;
            }
        }
        SetConsoleCtrlHandler(onConsoleControl, FALSE);
    }

    // Any thread.
    void post() {
        QMetaObject::invokeMethod(
            this, [this]() { fire(); }, Qt::QueuedConnection);
    }

private:
    void fire() {
        if (m_fired) {
            return;
        }
        m_fired = true;
        m_onQuit();
    }

    std::function<void()> m_onQuit;
    bool m_fired = false;
};

BOOL WINAPI onConsoleControl(DWORD event) {
    // Log-off and shut-down reach a windowed program as window messages, not here.
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    {
        const std::lock_guard<std::mutex> lock(g_quitMutex);
        if (!g_quitRelay) {
            return FALSE;  // the default handler ends the process
        }
        g_quitRelay->post();
    }
    if (event == CTRL_CLOSE_EVENT) {
        Sleep(kConsoleCloseGraceMs);
    }
    return TRUE;
}

// Sees WM_DWMCOLORIZATIONCOLORCHANGED / WM_SETTINGCHANGE for the theme watcher.
class ThemeEventFilter final : public QAbstractNativeEventFilter {
public:
    explicit ThemeEventFilter(std::function<void(bool)> onChange)
        : m_onChange(std::move(onChange)) {}
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override {
        if (type != "windows_generic_MSG") {
            return false;
        }
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == WM_DWMCOLORIZATIONCOLORCHANGED || msg->message == WM_SETTINGCHANGE) {
            DWORD light = 1;
            if (readAppsUseLightTheme(&light)) {
                m_onChange(light == 0);
            }
        }
        return false;
    }

private:
    std::function<void(bool)> m_onChange;
};

class WindowsPlatformHost final : public PlatformHost {
public:
    void prepareProcess(const QString &) override {
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
            attachDebugConsole();
        }
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }

    void finishProcess() override { CoUninitialize(); }

    void routeQuitRequests(QObject *context, std::function<void()> onQuit) override {
        auto *relay = new QuitRelay(context, std::move(onQuit));
        {
            const std::lock_guard<std::mutex> lock(g_quitMutex);
            g_quitRelay = relay;
        }
        SetConsoleCtrlHandler(onConsoleControl, TRUE);
    }

    bool systemPrefersDark() override {
        DWORD light = 1;
        return readAppsUseLightTheme(&light) && light == 0;
    }

    void watchThemeChanges(QObject *context, std::function<void(bool)> onChange) override {
        auto *filter = new ThemeEventFilter(std::move(onChange));
        QCoreApplication::instance()->installNativeEventFilter(filter);
        QObject::connect(context, &QObject::destroyed, [filter]() {
            QCoreApplication::instance()->removeNativeEventFilter(filter);
            delete filter;
        });
    }

    void applyTitleBarTheme(QWidget *window) override {
        DWORD light = 1;
        if (!window || !readAppsUseLightTheme(&light)) {
            return;
        }
        const BOOL dark = light == 0 ? TRUE : FALSE;
        DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), kUseImmersiveDarkMode, &dark,
                              sizeof(dark));
    }
};

}  // namespace

std::unique_ptr<PlatformHost> PlatformHost::create() {
    return std::make_unique<WindowsPlatformHost>();
}

}  // namespace runner
