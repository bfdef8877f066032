/*
 * Drives a Bluetooth printer through an RFCOMM socket and asks BlueZ over D-Bus about adapters and
 * paired devices. isOn() and pairedDevices() each make a new asynchronous read of the BlueZ object
 * tree and keep no result. connect(), writeBytes() and disconnect() share the single socket in
 * m_socket: connect() replaces it, and writeBytes() works only once it has reached the connected
 * state.
 */
#include "printing/RfcommPrinterLink.h"

#include <QBluetoothAddress>
#include <QBluetoothSocket>
#include <QBluetoothUuid>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QMap>
#include <QVariantMap>

#include <memory>

#include "core/container/ProviderContainer.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcBluetoothLink, "tandiro.printing.bluetooth")

using BluezInterfaces = QMap<QString, QVariantMap>;
using BluezObjects = QMap<QDBusObjectPath, BluezInterfaces>;
// Qt needs both map types declared and registered before it can unpack the reply: object path,
// then interface name, then property name to value. An adapter's path, for example, leads to
// org.bluez.Adapter1 and there to Powered.
Q_DECLARE_METATYPE(BluezInterfaces)
Q_DECLARE_METATYPE(BluezObjects)

namespace {

const Provider<std::unique_ptr<BluetoothPrinterLink>> bluetoothPrinterLink{
    "bluetoothPrinterLink", [] {
        return new std::unique_ptr<BluetoothPrinterLink>(std::make_unique<RfcommPrinterLink>());
    }};

// Everything BlueZ knows, from its object manager; nothing when there is no system
// bus or no BlueZ on it.
void readBluezObjects(const QDBusConnection &bus, std::function<void(const BluezObjects &)> then) {
    if (!bus.isConnected()) {
        then({});
        return;
    }
    // Must happen before the reply is read; registering again on each call changes nothing.
    qDBusRegisterMetaType<BluezInterfaces>();
    qDBusRegisterMetaType<BluezObjects>();
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.bluez"), QStringLiteral("/"),
        QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
    // With no reply within 3000 ms the call ends as an error, which the handler turns into an
    // empty map, so the caller still gets an answer.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [then = std::move(then)](QDBusPendingCallWatcher *w) {
                         const QDBusPendingReply<BluezObjects> reply = *w;
                         // Deferred because this runs inside the watcher's own signal.
                         w->deleteLater();
                         if (reply.isError()) {
                             qCDebug(lcBluetoothLink) << "BlueZ:" << reply.error().message();
                             then({});
                             return;
                         }
                         then(reply.value());
                     });
}

}  // namespace

// The reference is valid until setInstanceForTests() replaces the link, so fetch it again for each
// use rather than storing it.
BluetoothPrinterLink &BluetoothPrinterLink::instance() {
    return **appContainer().read(bluetoothPrinterLink);
}

void BluetoothPrinterLink::setInstanceForTests(std::unique_ptr<BluetoothPrinterLink> link) {
    *appContainer().read(bluetoothPrinterLink) = std::move(link);
}

RfcommPrinterLink::RfcommPrinterLink(QDBusConnection bus) : m_bus(std::move(bus)) {}

// The socket has no parent object, so nothing else would release it.
RfcommPrinterLink::~RfcommPrinterLink() {
    dropSocket();
}

void RfcommPrinterLink::isOn(Completion<bool> done) {
    readBluezObjects(m_bus, [done](const BluezObjects &objects) {
        const QString adapter = QStringLiteral("org.bluez.Adapter1");
        // One powered adapter is enough: with one off and one on the answer is true. A missing
        // Powered property reads as false.
        for (const BluezInterfaces &interfaces : objects) {
            if (interfaces.contains(adapter) &&
                interfaces.value(adapter).value(QStringLiteral("Powered")).toBool()) {
                done(true);
                return;
            }
        }
        done(false);
    });
}

void RfcommPrinterLink::pairedDevices(Completion<QList<BluetoothDevice>> done) {
    readBluezObjects(m_bus, [done](const BluezObjects &objects) {
        const QString device = QStringLiteral("org.bluez.Device1");
        QList<BluetoothDevice> paired;
        for (const BluezInterfaces &interfaces : objects) {
            // Objects without the device interface, such as the adapters, give an empty map here
            // and are skipped.
            const QVariantMap props = interfaces.value(device);
            if (props.isEmpty() || !props.value(QStringLiteral("Paired")).toBool()) {
                continue;
            }
            QString name = props.value(QStringLiteral("Alias")).toString();
            if (name.isEmpty()) {
                name = props.value(QStringLiteral("Name")).toString();
            }
            paired.append({name, props.value(QStringLiteral("Address")).toString()});
        }
        done(paired);
    });
}

bool RfcommPrinterLink::isConnected() const {
    return m_socket && m_socket->state() == QBluetoothSocket::SocketState::ConnectedState;
}

void RfcommPrinterLink::dropSocket() {
    if (m_socket) {
        // Cuts the signals first, so abort() cannot trigger answers of the connection being
        // dropped. A connect still under way then gets no answer from here; the Bluetooth send has
        // its own time limit for that.
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
        // Deferred because a completion called from one of the socket's signals may lead back
        // here.
        m_socket->deleteLater();
        // The QPointer would clear itself only at the actual deletion, which comes later.
        m_socket.clear();
    }
}

void RfcommPrinterLink::disconnect(Completion<> done) {
    dropSocket();
    done();
}

void RfcommPrinterLink::connect(const QString &address, Completion<bool> done) {
    // Runs before the address is checked, so the old connection is gone even when the new address
    // turns out invalid.
    dropSocket();
    const QBluetoothAddress target(address);
    if (target.isNull()) {
        done(false);
        return;
    }
    auto *socket = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol);
    m_socket = socket;
    // The handlers stay attached for the socket's whole life. When an open link closes later,
    // disconnected calls answer(false), and this flag keeps that from answering the connect a
    // second time.
    auto answered = std::make_shared<bool>(false);
    auto answer = [done, answered](bool ok) {
        if (!*answered) {
            *answered = true;
            done(ok);
        }
    };
    QObject::connect(socket, &QBluetoothSocket::connected, this, [answer] { answer(true); });
    QObject::connect(socket, &QBluetoothSocket::errorOccurred, this,
                     [answer](QBluetoothSocket::SocketError) { answer(false); });
    QObject::connect(socket, &QBluetoothSocket::disconnected, this, [answer] { answer(false); });
    socket->connectToService(target, QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
}

void RfcommPrinterLink::writeBytes(const QByteArray &bytes, Completion<bool> done) {
    if (!isConnected()) {
        done(false);
        return;
    }
    QBluetoothSocket *socket = m_socket;
    // write() may only buffer the data; a count other than the full size, including -1, is a
    // failure.
    if (socket->write(bytes) != bytes.size()) {
        done(false);
        return;
    }
    // Nothing is left to wait for, so no further bytesWritten signal can be counted on to give the
    // answer. Empty input on an idle socket ends here too.
    if (socket->bytesToWrite() == 0) {
        done(true);
        return;
    }
    auto answered = std::make_shared<bool>(false);
    auto answer = [done, answered](bool ok) {
        if (!*answered) {
            *answered = true;
            done(ok);
        }
    };
    // Data can leave in parts: if 5000 bytes go as 2000 and 3000, the first signal finds 3000
    // waiting and stays quiet, the second finds 0 and answers true. That means the socket has
    // passed its buffer on, not that the paper is printed.
    QObject::connect(socket, &QBluetoothSocket::bytesWritten, this, [socket, answer](qint64) {
        if (socket->bytesToWrite() == 0) {
            answer(true);
        }
    });
    QObject::connect(socket, &QBluetoothSocket::errorOccurred, this,
                     [answer](QBluetoothSocket::SocketError) { answer(false); });
    QObject::connect(socket, &QBluetoothSocket::disconnected, this, [answer] { answer(false); });
}
