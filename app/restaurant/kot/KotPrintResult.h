#pragma once

#include <QString>

#include <optional>

#include "restaurant/rules/OrderLines.h"

// One kitchen ticket to print, and how printing it ended.
namespace kot {

struct Job {
    QString guestLabel;
    QString kotNumber;  // empty when the server gave none
    std::optional<QString> note;
    restro::GuestOrder printable;
    QString tableName;
};

enum class PrintStatus { printed, failed, skipped };

struct PrintResult {
    PrintStatus status = PrintStatus::skipped;
    std::optional<QString> message;  // set for failed
};

// The answer to "KOT print failed", in the order the dialog offers them.
enum class ErrorAction { retry, changePrinter, skip };

}  // namespace kot
