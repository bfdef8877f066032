#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "billview/view/BillInvoiceServices.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Loading;

// "Select WiFi Printer": the network printers a scan of the machine's own /24 found, in
// the order they answered, and a field to type an address. Picking or typing one saves
// it as the active network printer, closes the sheet and runs the callback.
class InvoiceWifiPickerSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceWifiPickerSheet)
public:
    static constexpr int kProbeTimeoutMs = 600;

    InvoiceWifiPickerSheet(const BillInvoiceServices &services, std::function<void()> onPicked,
                           QWidget *parent);
    ~InvoiceWifiPickerSheet() override;

    // The machine's own address: the Wi-Fi one, else the first private-range address of
    // any interface (192.168., 10., 172.).
    static std::optional<QString> ownAddress(const std::optional<QString> &wifiAddress,
                                             const QStringList &interfaceAddresses);
    // Hosts 1 to 254 of the address's /24; empty unless it has four parts.
    static QStringList probeTargets(const QString &ownAddress);

    void scan();
    void useIp(const QString &address);

    const QStringList &found() const { return m_found; }
    bool scanning() const { return m_scanning; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct ScanRun;

    // Redraws only while the sheet is open.
    void safeSet(const std::function<void()> &change);
    void redraw();
    QWidget *entryFor(const QString &address);

    BillInvoiceServices m_services;
    std::function<void()> m_onPicked;
    QStringList m_found;
    bool m_scanning = false;
    bool m_started = false;
    std::shared_ptr<bool> m_open;

    QToolButton *m_refresh = nullptr;
    Loading *m_spinner = nullptr;
    QWidget *m_listArea = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QLineEdit *m_field = nullptr;
};
