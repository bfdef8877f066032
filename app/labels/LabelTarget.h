#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/async/Completion.h"

struct SavedPrinter;
class TimerSource;

// Where a label stream goes: the printer's name as the user knows it and one operation
// that delivers bytes. A target is used by one print run at a time.
class LabelTarget {
public:
    using Sender = std::function<void(const QByteArray &bytes, Completion<bool> done)>;

    LabelTarget(QString name, Sender sender);

    QString name;

    // Delivers the whole stream and answers once: true when the transport took every byte,
    // false on any failure. Never throws.
    void send(const QByteArray &bytes, Completion<bool> done) const;

    // Raw TCP, one connection per send: connects within 5 s, writes every byte and closes.
    static LabelTarget network(const QString &name, const QString &ip, quint16 port);
    // Over the application's Bluetooth link: connects when it is not connected and waits
    // 500 ms, then writes and waits 300 ms. The link stays up for the next label.
    static LabelTarget bluetooth(const QString &name, const QString &mac);

    // The target of a saved printer: a "wifi" printer with an address goes over the network
    // to the printer port, any other printer with a device address over Bluetooth (once
    // the Bluetooth permission is granted); anything else has no target.
    static void forPrinter(const SavedPrinter &printer,
                           Completion<std::optional<LabelTarget>> done);

    // The clock of the Bluetooth waits; tests move it by hand.
    static void setTimersForTests(std::unique_ptr<TimerSource> timers);

private:
    Sender m_sender;
};
