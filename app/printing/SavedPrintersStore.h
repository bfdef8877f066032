#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/async/Completion.h"
#include "printing/SavedPrinter.h"

// The saved printers, the active printer and the printer of each role, over the
// preference store. Every operation runs on a later turn of the event loop, one after
// the other in the order they were called, and reads and writes the store's one
// in-memory copy within its turn: operations started without waiting for each other
// never lose an update. Each store write replaces the preference file atomically.
class SavedPrintersStore {
public:
    using Printers = QList<SavedPrinter>;
    using MaybePrinter = std::optional<SavedPrinter>;
    using MaybeId = std::optional<QString>;

    // The addresses upsert takes; absent and empty ones count as none in the id.
    struct Addresses {
        std::optional<QString> ip;
        std::optional<QString> mac;
        std::optional<QString> sysName;
    };

    static QString listKey() { return QStringLiteral("saved_printers_list"); }
    static QString activeKey() { return QStringLiteral("active_printer_id"); }
    static QString roleKey(const QString &role) { return QStringLiteral("printer_role_") + role; }

    // An unreadable list reads as empty and stays as it is stored.
    static void getAll(Completion<Printers> done);
    static void getActiveId(Completion<MaybeId> done);
    static void setActiveId(const MaybeId &id, Completion<> done = {});
    static void getActive(Completion<MaybePrinter> done);
    // Adds or replaces by id (keeping a replaced record's paper size and place) and
    // makes the printer active.
    static void upsert(const QString &name, const QString &type, const Addresses &addresses,
                       Completion<SavedPrinter> done = {});
    static void rename(const QString &id, const QString &name, Completion<> done = {});
    // Also unassigns its roles and hands the active mark to the first printer left.
    static void remove(const QString &id, Completion<> done = {});

    static void getRolePrinterId(const QString &role, Completion<MaybeId> done);
    static void setRolePrinterId(const QString &role, const QString &id, Completion<> done = {});
    static void clearRolePrinterId(const QString &role, Completion<> done = {});
    // Removes a role key that points to no saved printer.
    static void getRolePrinter(const QString &role, Completion<MaybePrinter> done);

    // Carries an older single saved printer (network or Bluetooth) into an empty list.
    static void migrateOldSingleSavedPrinterIfNeeded(Completion<> done = {});
    // The older single-printer keys some paths still read, for a printer made active.
    static void keepOlderKeysInStep(const SavedPrinter &active, Completion<> done = {});
};
