#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "printing/BluetoothPrinterLink.h"

class QVBoxLayout;
class QPushButton;

// "Select Printer": the paired Bluetooth devices whose names look like printers. Connecting
// one (three attempts) makes it the saved Bluetooth printer and a saved printer of the
// registry, and closes the sheet with its address. A failed connection says why and keeps
// the list open.
class PrinterListSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrinterListSheet)
public:
    struct Delays {
        int afterDisconnectMs = 1000;
        int beforeCheckMs = 2000;
        int betweenAttemptsMs = 800;
    };
    static constexpr int kAttempts = 3;

    explicit PrinterListSheet(QWidget *parent = nullptr);
    ~PrinterListSheet() override;

    // Opens the sheet; done gets the connected address, or none when it closed without.
    static void show(QWidget *context, Completion<std::optional<QString>> done);
    static void setDelaysForTests(const Delays &delays);
    // What "Open Bluetooth Settings" does; empty restores the app's own.
    static void setOpenSettings(std::function<void(QWidget *context)> open);

    static const QStringList &printerKeywords();
    static bool _isPrinter(const BluetoothDevice &device);

    void _loadDevices();
    void _connect(const QString &address);

    const QList<BluetoothDevice> &devices() const { return m_devices; }
    bool loading() const { return m_loading; }
    std::optional<QString> connectedAddress() const { return m_connected; }
    QString errorText() const { return m_error; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void attempt(const QString &address, int number);
    void connected(const QString &address);
    void failed(const QString &why);
    void redraw();
    QWidget *deviceRow(const BluetoothDevice &device, QWidget *parent);

    QList<BluetoothDevice> m_devices;
    bool m_loading = true;
    bool m_loadScheduled = false;
    std::optional<QString> m_connected;
    QString m_error;
    QPushButton *m_refresh = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
};
