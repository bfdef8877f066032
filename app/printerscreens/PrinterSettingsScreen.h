#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "printing/PrinterDiscovery.h"
#include "printing/SavedPrinter.h"
#include "printing/UsbPrinterHelper.h"

class NavRoute;
class QPrintDialog;
class QVBoxLayout;

// How this machine prints: the printer type, the saved printers (switch, rename,
// remove), the printer of each printing role, and the block of the chosen type (page
// size and test page, or the device sheets). Everything it shows comes from the printer
// registry and goes back there. Opened on the panel stack as "PrinterSettingsScreen",
// and as a plain page by the counter receipt.
class PrinterSettingsScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrinterSettingsScreen)
public:
    explicit PrinterSettingsScreen(QWidget *parent = nullptr);
    ~PrinterSettingsScreen() override;

    static QString pageName() { return QStringLiteral("PrinterSettingsScreen"); }
    // Opens the screen as the first page of the window (before the More menu exists,
    // the one way to it from a plain start).
    static QString commandLineSwitch() { return QStringLiteral("--printer-settings"); }

    // The role to sub-module table of the visibility rule: "kot" 6, "counter" 5.
    static std::optional<QString> printerRoleSubModule(const QString &role);
    static bool _isValidIpAddress(const QString &text);

    // --- State (the fields the screen and its sheets draw from)
    const QString &printerType() const { return m_printerType; }
    const QString &paperSize() const { return m_paperSize; }
    const QString &pageSize() const { return m_pageSize; }
    const QList<SavedPrinter> &savedPrinters() const { return m_savedPrinters; }
    const std::optional<QString> &activePrinterId() const { return m_activePrinterId; }
    const std::optional<QString> &printerName() const { return m_printerName; }
    const std::optional<QString> &printerIp() const { return m_printerIp; }
    const std::optional<QString> &printerMac() const { return m_printerMac; }
    bool isConnected() const { return m_isConnected; }
    const QHash<QString, std::optional<QString>> &rolePrinterIds() const {
        return m_rolePrinterIds;
    }
    const QList<WifiDevice> &wifiDevices() const { return m_wifiDevices; }
    bool isWifiScanning() const { return m_isWifiScanning; }
    const QList<UsbDevice> &usbDevices() const { return m_usbDevices; }
    bool isUsbScanning() const { return m_isUsbScanning; }
    bool showAllDevices() const { return m_showAllDevices; }
    bool openedBluetoothSettings() const { return m_openedBluetoothSettings; }

    // --- Operations
    // The load of the registry (also the reload after a change); done once applied.
    void _loadSavedPrinter(Completion<> done = {});
    void _persistSettings(Completion<> done = {});
    void _showMsg(const QString &text);
    // Applies a change, redraws the screen and every open device sheet.
    void _updateState(const std::function<void()> &change);
    QList<PrinterRole> _visibleRoles() const;
    bool _isRoleVisible(const QString &role) const;
    void setPrinterType(const QString &type);
    void setPageSize(const QString &size);
    void _changeRolePrinter(const QString &role, const QString &displayName,
                            Completion<> done = {});
    void _resetRolePrinter(const QString &role, const QString &displayName, Completion<> done = {});
    void _switchActivePrinter(const SavedPrinter &printer, Completion<> done = {});
    void _showRenamePrinterDialog(const SavedPrinter &printer, Completion<> done = {});
    void _removeSavedPrinterEntry(const SavedPrinter &printer, Completion<> done = {});
    // The one-page test document through the system print dialog; the dialog is handed
    // back (window-modal, deleted when closed). done: true once the page was printed.
    QPrintDialog *_testRegularPrint(Completion<bool> done = {});

    // Device sheets.
    void _scanWifiDevices(Completion<> done = {});
    void _autoConnectIfAvailable(Completion<> done = {});
    void _showWifiDeviceSheet();
    void _showManualIpDialog();
    // Typed text as the sheet's Connect gets it; false while the sheet stays open.
    bool _submitManualIp(const QString &typed, Completion<bool> connected = {});
    void _connectWifiDevice(const WifiDevice &device, Completion<bool> done = {});
    void _showUsbDeviceSheet();
    void _scanUsbDevices(Completion<> done = {});
    void _connectUsbDevice(const UsbDevice &device, Completion<bool> done = {});
    void _showDeviceSheet();
    void _scanDevices();
    void toggleShowAllDevices();
    void openBluetoothSettings();

    // What opens the system's page of this application (the platform's permission
    // service by default); tests record it.
    static void setAppSettingsOpener(std::function<void()> opener);

Q_SIGNALS:
    // After every _updateState, for the open sheets.
    void stateChanged();

private:
    struct SaveTarget {
        std::optional<QString> ip;
        std::optional<UsbDevice> usb;
    };
    void _savePrinter(const QString &name, const SaveTarget &target, Completion<> done);
    // The save itself, also when the screen has gone meanwhile (then nothing is drawn).
    static void savePrinterRecord(const QPointer<PrinterSettingsScreen> &self,
                                  const QString &pageSize, const QString &name,
                                  const SaveTarget &target, Completion<> done);
    void rebuild();
    QWidget *buildContent();
    QWidget *printerTypeRow(QWidget *parent);
    QWidget *savedPrintersSection(QWidget *parent);
    QWidget *printerRolesSection(QWidget *parent);
    QWidget *typeBlock(QWidget *parent);
    QWidget *hintBox(QWidget *parent);
    NavRoute *_showLoading(const QString &text);
    void closeLoading(const QPointer<NavRoute> &route);
    void applicationActivated();

    QString m_printerType = QStringLiteral("bluetooth");
    QString m_paperSize = QStringLiteral("3 inch");
    QString m_pageSize = QStringLiteral("A4");
    QList<SavedPrinter> m_savedPrinters;
    std::optional<QString> m_activePrinterId;
    std::optional<QString> m_printerName;
    std::optional<QString> m_printerMac;
    std::optional<QString> m_printerIp;
    bool m_isConnected = false;
    QHash<QString, std::optional<QString>> m_rolePrinterIds;
    bool m_openedBluetoothSettings = false;
    bool m_showAllDevices = false;
    QList<WifiDevice> m_wifiDevices;
    QSet<QString> m_wifiDeviceIps;  // the addresses of m_wifiDevices
    bool m_isWifiScanning = false;
    QList<UsbDevice> m_usbDevices;
    bool m_isUsbScanning = false;

    QVBoxLayout *m_column = nullptr;
    QPointer<QWidget> m_content;
};
