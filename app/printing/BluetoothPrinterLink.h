#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

#include "core/async/Completion.h"

// A paired Bluetooth device as the device lists show it.
struct BluetoothDevice {
    QString name;
    QString address;
    bool operator==(const BluetoothDevice &) const = default;
};

// The application's one link to a Bluetooth thermal printer: at most one printer is
// connected at a time, whoever asked for it. Behind an interface so that the senders
// can be driven by a fake.
class BluetoothPrinterLink {
public:
    virtual ~BluetoothPrinterLink() = default;

    // False also when the machine has no adapter.
    virtual void isOn(Completion<bool> done) = 0;
    virtual void pairedDevices(Completion<QList<BluetoothDevice>> done) = 0;
    virtual bool isConnected() const = 0;
    virtual void disconnect(Completion<> done) = 0;
    // True once connected; the caller bounds how long it waits.
    virtual void connect(const QString &address, Completion<bool> done) = 0;
    // True once every byte has gone out.
    virtual void writeBytes(const QByteArray &bytes, Completion<bool> done) = 0;

    // The process's link: RFCOMM to the serial-port service, devices from BlueZ.
    static BluetoothPrinterLink &instance();
    static void setInstanceForTests(std::unique_ptr<BluetoothPrinterLink> link);
};
