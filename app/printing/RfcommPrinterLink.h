#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

#include "printing/BluetoothPrinterLink.h"

class QBluetoothSocket;

// The serial-port service over RFCOMM; adapters and paired devices are read from BlueZ
// on the system bus, so a machine without BlueZ or without an adapter reads as off.
class RfcommPrinterLink final : public QObject, public BluetoothPrinterLink {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RfcommPrinterLink)
public:
    // BlueZ is asked on the given bus; tests hand in a private one.
    explicit RfcommPrinterLink(QDBusConnection bus = QDBusConnection::systemBus());
    ~RfcommPrinterLink() override;

    void isOn(Completion<bool> done) override;
    void pairedDevices(Completion<QList<BluetoothDevice>> done) override;
    bool isConnected() const override;
    void disconnect(Completion<> done) override;
    void connect(const QString &address, Completion<bool> done) override;
    void writeBytes(const QByteArray &bytes, Completion<bool> done) override;

private:
    void dropSocket();

    QDBusConnection m_bus;
    QPointer<QBluetoothSocket> m_socket;
};
