#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "printing/SavedPrinter.h"

class PrinterSettingsScreen;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The sheets the printer settings screen finds and adds printers through. Each draws
// from the screen's state and redraws on its stateChanged(), so a scan that runs while
// a sheet is open shows its printers as they answer.

// Network printers found on the shop's network, and the way to type an address.
class WifiDeviceSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WifiDeviceSheet)
public:
    WifiDeviceSheet(PrinterSettingsScreen *screen, QWidget *parent = nullptr);
    void refresh();

private:
    QPointer<PrinterSettingsScreen> m_screen;
    QWidget *m_refresh = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_count = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_listHost = nullptr;
};

// "Enter Printer IP Address": a new empty field each time it opens.
class ManualIpSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ManualIpSheet)
public:
    ManualIpSheet(PrinterSettingsScreen *screen, QWidget *parent = nullptr);

private:
    QLineEdit *m_field;
};

// The printers installed in the operating system.
class UsbDeviceSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UsbDeviceSheet)
public:
    UsbDeviceSheet(PrinterSettingsScreen *screen, QWidget *parent = nullptr);
    void refresh();

private:
    QPointer<PrinterSettingsScreen> m_screen;
    QWidget *m_refresh = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_listHost = nullptr;
};

// Bluetooth printers are paired in the system settings; this sheet leads there.
class BluetoothDeviceSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BluetoothDeviceSheet)
public:
    BluetoothDeviceSheet(PrinterSettingsScreen *screen, QWidget *parent = nullptr);
    void refresh();

private:
    QPointer<PrinterSettingsScreen> m_screen;
    class QPushButton *m_filter = nullptr;
};

// "Rename Printer": closes with the trimmed name, or nothing on Cancel.
class RenamePrinterSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RenamePrinterSheet)
public:
    RenamePrinterSheet(const SavedPrinter &printer, QWidget *parent = nullptr);

private:
    QLineEdit *m_field;
};

// A spinner and a line; closed by the operation that opened it.
class PrinterProgressSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrinterProgressSheet)
public:
    PrinterProgressSheet(const QString &text, QWidget *parent = nullptr);
};
