#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <memory>

#include "printing/BluetoothPrinterLink.h"

class BillInvoiceScreenState;
class QWidget;

namespace dispatchtest {

// A network printer on 127.0.0.1: what each connection sent, one entry a connection.
class LoopbackPrinter {
public:
    LoopbackPrinter();
    bool listening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // Every byte, all connections together.
    QByteArray received() const;
    // The connections that sent something; a scan's probe sends nothing.
    QList<QByteArray> jobs() const;

private:
    QTcpServer m_server;
    std::shared_ptr<QList<QByteArray>> m_jobs = std::make_shared<QList<QByteArray>>();
};

// A loopback port nothing listens on: connections to it are refused.
quint16 closedLoopbackPort();

// A whole receipt: the code table first, the cut last.
bool isWholeReceipt(const QByteArray &bytes);

// How often the test server was asked for a bill.
int billRequests(const QString &billId);
// Every bill id the test server was asked for, as it arrived.
QStringList askedBillIds();
// Loads the view's bill from the test server into the view; true when it loaded.
bool loadBillInto(BillInvoiceScreenState &view);

// The snack bar on screen in the widget's window, empty when none.
QString snackBarOf(const QWidget *widget);
// The widget of that object name shown in a route of the window's navigator, or null.
QWidget *shownSheet(const char *objectName);

// A Bluetooth link the test drives: what connects, what was written.
class FakeBluetoothLink final : public BluetoothPrinterLink {
public:
    bool on = true;
    QList<QString> reachable;  // addresses that connect
    QList<QString> connectAsked;
    QByteArray written;

    void isOn(Completion<bool> done) override { done(on); }
    void pairedDevices(Completion<QList<BluetoothDevice>> done) override { done({}); }
    bool isConnected() const override { return !m_connected.isEmpty(); }
    void disconnect(Completion<> done) override {
        m_connected.clear();
        done();
    }
    void connect(const QString &address, Completion<bool> done) override {
        connectAsked << address;
        if (reachable.contains(address)) {
            m_connected = address;
        }
        done(!m_connected.isEmpty());
    }
    void writeBytes(const QByteArray &bytes, Completion<bool> done) override {
        written += bytes;
        done(isConnected());
    }

private:
    QString m_connected;
};

}  // namespace dispatchtest
