#include "runner/NativePlugins.h"

#include "engine/ChannelNames.h"
#include "engine/Engine.h"
#include "runner/plugins/app_shortcuts/AppShortcutsPlugin.h"
#include "runner/plugins/deep_links/DeepLinksPlugin.h"
#include "runner/plugins/file_selector/FileSelectorPlugin.h"
#include "runner/plugins/local_notifications/LocalNotificationsPlugin.h"
#include "runner/plugins/print_spooler/PrintSpoolerPlugin.h"
#include "runner/plugins/standin/StandInPlugin.h"
#include "runner/plugins/system_theme/SystemThemePlugin.h"
#include "runner/plugins/system_tray/SystemTrayPlugin.h"
#include "runner/plugins/updater/UpdaterPlugin.h"
#include "runner/plugins/url_launcher/UrlLauncherPlugin.h"
#include "runner/plugins/window_manager/WindowManagerPlugin.h"

namespace runner {

namespace ch = engine::channels;
using engine::Json;

RegisteredPlugins RegisterNativePlugins(engine::Engine *engine, PlatformHost *host) {
    RegisteredPlugins plugins;
    // The name passed here identifies the plugin to the engine; the channel name is a separate
    // value.
    auto reg = [engine](const char *name) {
        return engine->registrarForPlugin(QLatin1String(name));
    };
    auto standIn = [&](const char *name, const char *channel,
                       std::map<QString, Json> answers = {}) {
        registerStandInPlugin(reg(name), QLatin1String(channel), std::move(answers));
    };

    // Gets the engine's arguments, among which a launch link may be. The pointer is kept so that
    // links from later launches can be delivered to the running application.
    plugins.deepLinks = DeepLinksPlugin::registerWith(reg("DeepLinksPlugin"), engine->arguments());
    standIn("ConnectivityPlugin", ch::kConnectivity,
            {{QStringLiteral("check"), Json::array({"other"})}});
    standIn("FileSaverPlugin", ch::kFileSaver);
    registerFileSelectorPlugin(reg("FileSelectorPlugin"));
    // No cloud messaging on this platform: initialising succeeds and does nothing.
    standIn("FirebaseCorePlugin", ch::kFirebaseCore,
            {{QStringLiteral("initializeCore"), Json::object()}});
    standIn("DocumentScannerPlugin", ch::kDocumentScanner);
    standIn("SerialPortPlugin", ch::kSerialPort);
    standIn("GeolocationPlugin", ch::kGeolocation);
    // A desktop grants what a phone would ask for.
    standIn("PermissionsPlugin", ch::kPermissions,
            {{QStringLiteral("checkPermissionStatus"), "granted"},
             {QStringLiteral("requestPermissions"), "granted"}});
    standIn("BluetoothPrinterPlugin", ch::kBluetoothPrinter);
    standIn("PrintingPlugin", ch::kPrinting);
    standIn("ScreenPlugin", ch::kScreen);
    standIn("SharePlugin", ch::kShare);
    standIn("PdfViewerPlugin", ch::kPdfViewer);
    // Kept because an orderly quit first tries to click this plugin's "exit_app" menu item.
    plugins.tray = SystemTrayPlugin::registerWith(reg("SystemTrayPlugin"));
    registerUrlLauncherPlugin(reg("UrlLauncherPlugin"));
    WindowManagerPlugin::registerWith(reg("WindowManagerPlugin"));

    // The desktop shell's plugins and the self-updater's installer checks.
    LocalNotificationsPlugin::registerWith(reg("LocalNotificationsPlugin"));
    registerAppShortcutsPlugin(reg("AppShortcutsPlugin"));
    registerUpdaterPlugin(reg("UpdaterPlugin"));

    // Runner services the application reaches over channels of their own.
    registerSystemThemePlugin(reg("SystemThemePlugin"), host);
    registerPrintSpoolerPlugin(reg("PrintSpoolerPlugin"));
    return plugins;
}

}  // namespace runner
