#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "core/async/Completion.h"
#include "printing/SavedPrinter.h"

// How a kitchen ticket reaches its printer: an installed printer through the spooler, or
// a network printer over raw TCP with the ticket's own timing. Answers none when printed,
// else the text the print-failed dialog shows.
namespace kot {

// The refusals made before any byte is built: Bluetooth, a network printer without an
// address, a kind the ticket cannot print on.
std::optional<QString> refusal(const SavedPrinter &printer);

void sendTicket(const QByteArray &bytes, const SavedPrinter &printer,
                Completion<std::optional<QString>> done);

// Two attempts, 5 s to connect, 600 ms after the last byte before closing, 800 ms between
// attempts; a write not done 5 s after connecting fails the attempt.
void sendOverWifi(const QByteArray &bytes, const QString &ip,
                  Completion<std::optional<QString>> done);

}  // namespace kot
