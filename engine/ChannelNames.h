#pragma once

// Names of the channels between the application and the runner's native plugins.
// Both deliverables include this header; nothing else is shared between them.
namespace engine::channels {

inline constexpr char kDeepLinks[] = "tandiro/deep_links";
inline constexpr char kConnectivity[] = "tandiro/connectivity";
inline constexpr char kFileSaver[] = "tandiro/file_saver";
inline constexpr char kFileSelector[] = "tandiro/file_selector";
inline constexpr char kFirebaseCore[] = "tandiro/firebase_core";
inline constexpr char kDocumentScanner[] = "tandiro/document_scanner";
inline constexpr char kSerialPort[] = "tandiro/serial_port";
inline constexpr char kGeolocation[] = "tandiro/geolocation";
inline constexpr char kPermissions[] = "tandiro/permissions";
inline constexpr char kBluetoothPrinter[] = "tandiro/bluetooth_printer";
inline constexpr char kPrinting[] = "tandiro/printing";
inline constexpr char kScreen[] = "tandiro/screen";
inline constexpr char kShare[] = "tandiro/share";
inline constexpr char kPdfViewer[] = "tandiro/pdf_viewer";
inline constexpr char kSystemTray[] = "tandiro/system_tray";
inline constexpr char kUrlLauncher[] = "tandiro/url_launcher";
inline constexpr char kWindowManager[] = "tandiro/window_manager";

// The desktop shell's own plugins: local notifications, launcher shortcuts (the
// channel keeps the name the launcher integration answers on) and the installer
// checks of the self-updater.
inline constexpr char kLocalNotifications[] = "tandiro/local_notifications";
inline constexpr char kAppShortcuts[] = "pellumo";
inline constexpr char kUpdater[] = "tandiro/updater";

// Runner services beyond the plugin table: the system theme.
inline constexpr char kSystemTheme[] = "tandiro/system_theme";

// The system print spooler: installed printers and raw print jobs.
inline constexpr char kPrintSpooler[] = "tandiro/print_spooler";

}  // namespace engine::channels
