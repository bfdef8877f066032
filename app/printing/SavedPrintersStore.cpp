/*
 * Keeps the printer registry in the preferences: a JSON array of records, the id of the active
 * printer and one id per role. Each public method packs its work into a job for PrinterStoreQueue,
 * so one method's read, change and write is not mixed with another's, and the answer comes in a
 * later turn of the event loop. The helpers below touch the preferences directly and therefore
 * belong inside such a job. Roles and the active key hold plain ids, which may name a printer that
 * is no longer in the list.
 */
#include "printing/SavedPrintersStore.h"

#include <QObject>

#include <functional>

#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"

namespace {

using StoreJson = nlohmann::ordered_json;
using Printers = SavedPrintersStore::Printers;
using MaybePrinter = SavedPrintersStore::MaybePrinter;
using MaybeId = SavedPrintersStore::MaybeId;

// Runs the registry's operations one at a time, in call order, each in a turn of its
// own: queued calls to one receiver are delivered in the order they were posted.
class PrinterStoreQueue final : public QObject {
public:
    void post(std::function<void()> job) {
        // Queued even when called from the same thread, so the caller returns before the job
        // starts. Jobs need a running event loop on the thread this object lives in.
        QMetaObject::invokeMethod(this, std::move(job), Qt::QueuedConnection);
    }
};

const Provider<PrinterStoreQueue> printerStoreQueue{"printerStoreQueue"};

// Runs body and then done within one job. An operation started from done is posted behind those
// already waiting, so it may see their changes.
template <class T>
void runQueued(std::function<T()> body, Completion<T> done) {
    appContainer().read(printerStoreQueue)->post([body = std::move(body), done = std::move(done)] {
        done(body());
    });
}

// Separate from runQueued() because a void body has no result to pass to done.
void runQueuedVoid(std::function<void()> body, Completion<> done) {
    appContainer().read(printerStoreQueue)->post([body = std::move(body), done = std::move(done)] {
        body();
        done();
    });
}

// All or nothing: if one of three records cannot be read, the result is an empty list, not the
// other two. Absent, empty or malformed text also reads as empty.
Printers readAllPrinters() {
    const QString text = PrefStore::getString(SavedPrintersStore::listKey()).value_or(QString());
    if (text.isEmpty()) {
        return {};
    }
    // The last argument turns exceptions off; malformed text comes back as a discarded value,
    // tested next.
    const StoreJson decoded = StoreJson::parse(text.toStdString(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_array()) {
        return {};
    }
    Printers printers;
    for (const StoreJson &element : decoded) {
        auto printer = SavedPrinter::fromJson(element);
        if (!printer) {
            return {};
        }
        printers.append(std::move(*printer));
    }
    return printers;
}

void writeAllPrinters(const Printers &printers) {
    StoreJson array = StoreJson::array();
    for (const SavedPrinter &p : printers) {
        array.push_back(p.toJson());
    }
    PrefStore::setString(SavedPrintersStore::listKey(), QString::fromStdString(array.dump()));
}

MaybeId readStoredId(const QString &key) {
    return PrefStore::getString(key);
}

// None removes the key instead of storing an empty id, so a reader can tell that no printer is
// active.
void writeActiveId(const MaybeId &id) {
    if (id) {
        PrefStore::setString(SavedPrintersStore::activeKey(), *id);
    } else {
        PrefStore::remove(SavedPrintersStore::activeKey());
    }
}

MaybePrinter firstWithId(const Printers &printers, const QString &id) {
    for (const SavedPrinter &p : printers) {
        if (p.id == id) {
            return p;
        }
    }
    return std::nullopt;
}

// Makes an empty stored address equal to a missing one, so callers need a single test.
std::optional<QString> nonEmptyOrNone(const std::optional<QString> &value) {
    return value && !value->isEmpty() ? value : std::nullopt;
}

// Adds or replaces a record and makes it active. The id comes from the type and address, so saving
// the same address under another name updates the old entry in its place in the list, while a new
// address is appended.
SavedPrinter upsertNow(const QString &name, const QString &type,
                       const SavedPrintersStore::Addresses &a) {
    SavedPrinter record;
    record.id = SavedPrinter::idFor(type, a.ip, a.mac, a.sysName);
    record.name = name;
    record.type = type;
    record.mac = a.mac;
    record.ip = a.ip;
    record.sysName = a.sysName;
    Printers printers = readAllPrinters();
    bool replaced = false;
    for (SavedPrinter &p : printers) {
        if (p.id == record.id) {
            // The paper size is not among the arguments, so it is carried over; otherwise saving a
            // known printer again would reset it to the default.
            record.paperSize = p.paperSize;
            p = record;
            replaced = true;
            break;
        }
    }
    if (!replaced) {
        printers.append(record);
    }
    // The list is written before the active id, so that id does not name a record that is not
    // stored yet.
    writeAllPrinters(printers);
    writeActiveId(record.id);
    return record;
}

// A read that can also write: an id that matches no saved printer is removed, so the role counts
// as unassigned from then on.
MaybePrinter rolePrinterNow(const QString &role) {
    const QString key = SavedPrintersStore::roleKey(role);
    const MaybeId id = readStoredId(key);
    if (!id) {
        return std::nullopt;
    }
    MaybePrinter found = firstWithId(readAllPrinters(), *id);
    if (!found) {
        PrefStore::remove(key);
    }
    return found;
}

}  // namespace

void SavedPrintersStore::getAll(Completion<Printers> done) {
    runQueued<Printers>(readAllPrinters, std::move(done));
}

void SavedPrintersStore::getActiveId(Completion<MaybeId> done) {
    runQueued<MaybeId>([] { return readStoredId(activeKey()); }, std::move(done));
}

void SavedPrintersStore::setActiveId(const MaybeId &id, Completion<> done) {
    runQueuedVoid([id] { writeActiveId(id); }, std::move(done));
}

void SavedPrintersStore::getActive(Completion<MaybePrinter> done) {
    runQueued<MaybePrinter>(
        [] {
            // Unlike the role lookup, an active id without a matching record is left in place and
            // just answers none.
            const MaybeId id = readStoredId(activeKey());
            return id ? firstWithId(readAllPrinters(), *id) : std::nullopt;
        },
        std::move(done));
}

void SavedPrintersStore::upsert(const QString &name, const QString &type,
                                const Addresses &addresses, Completion<SavedPrinter> done) {
    // Captured by copy, since the job runs after the caller's references may have ended.
    runQueued<SavedPrinter>([name, type, addresses] { return upsertNow(name, type, addresses); },
                            std::move(done));
}

void SavedPrintersStore::rename(const QString &id, const QString &name, Completion<> done) {
    runQueuedVoid(
        [id, name] {
            Printers printers = readAllPrinters();
            for (SavedPrinter &p : printers) {
                if (p.id == id) {
                    // p refers into the list, so the write that follows includes the new name. An
                    // unknown id writes nothing, and done is still called.
                    p = p.copyWith(name);
                    writeAllPrinters(printers);
                    return;
                }
            }
        },
        std::move(done));
}

void SavedPrintersStore::remove(const QString &id, Completion<> done) {
    runQueuedVoid(
        [id] {
            Printers printers = readAllPrinters();
            printers.removeIf([&](const SavedPrinter &p) { return p.id == id; });
            writeAllPrinters(printers);
            // Clears each role that pointed at the removed printer, so none keeps an id without a
            // record.
            for (const PrinterRole &role : printerRoleLabels()) {
                const QString key = roleKey(role.key);
                if (readStoredId(key) == id) {
                    PrefStore::remove(key);
                }
            }
            // The first remaining printer takes over. With a and b saved and a active, removing a
            // makes b active; removing b as well deletes the key.
            if (readStoredId(activeKey()) == id) {
                writeActiveId(printers.isEmpty() ? MaybeId() : MaybeId(printers.first().id));
            }
        },
        std::move(done));
}

void SavedPrintersStore::getRolePrinterId(const QString &role, Completion<MaybeId> done) {
    runQueued<MaybeId>([role] { return readStoredId(roleKey(role)); }, std::move(done));
}

void SavedPrintersStore::setRolePrinterId(const QString &role, const QString &id,
                                          Completion<> done) {
    // The id is not checked against the list; getRolePrinter() sorts out one that matches nothing.
    runQueuedVoid([role, id] { PrefStore::setString(roleKey(role), id); }, std::move(done));
}

void SavedPrintersStore::clearRolePrinterId(const QString &role, Completion<> done) {
    runQueuedVoid([role] { PrefStore::remove(roleKey(role)); }, std::move(done));
}

void SavedPrintersStore::getRolePrinter(const QString &role, Completion<MaybePrinter> done) {
    runQueued<MaybePrinter>([role] { return rolePrinterNow(role); }, std::move(done));
}

void SavedPrintersStore::migrateOldSingleSavedPrinterIfNeeded(Completion<> done) {
    runQueuedVoid(
        [] {
            // Once a printer is in the list, further calls stop here and cannot overwrite it with
            // the older values.
            if (!readAllPrinters().isEmpty()) {
                return;
            }
            const MaybeId name = PrefStore::getString(QStringLiteral("saved_printer_name"));
            if (!name) {
                return;
            }
            const auto type = PrefStore::getString(QStringLiteral("saved_printer_type"));
            const auto mac =
                nonEmptyOrNone(PrefStore::getString(QStringLiteral("saved_printer_mac")));
            const auto ip =
                nonEmptyOrNone(PrefStore::getString(QStringLiteral("saved_printer_ip")));
            // Wi-Fi needs both the type and an IP. Everything else with a mac becomes Bluetooth,
            // including a missing type or "wifi" with an empty IP; with no usable address nothing
            // is stored.
            if (type == QLatin1String("wifi") && ip) {
                // Calls the helper directly because this already runs in a job; upsert() would
                // queue a second one, and done would be called before the printer is stored.
                upsertNow(*name, QStringLiteral("wifi"), {.ip = ip, .mac = {}, .sysName = {}});
            } else if (mac) {
                upsertNow(*name, QStringLiteral("bluetooth"),
                          {.ip = {}, .mac = mac, .sysName = {}});
            }
        },
        std::move(done));
}

void SavedPrintersStore::keepOlderKeysInStep(const SavedPrinter &active, Completion<> done) {
    runQueuedVoid(
        [active] {
            const QString macKey = QStringLiteral("saved_printer_mac");
            const QString ipKey = QStringLiteral("saved_printer_ip");
            // Type and paper size are written for any printer; the address keys change only in the
            // branches below.
            PrefStore::setString(QStringLiteral("saved_printer_type"), active.type);
            PrefStore::setString(QStringLiteral("saved_paper_size"), active.paperSize);
            const auto mac = nonEmptyOrNone(active.mac);
            const auto ip = nonEmptyOrNone(active.ip);
            // Storing one address removes the other, so the older keys do not describe two
            // printers at once. A Bluetooth printer without a mac, or a Wi-Fi one without an IP,
            // matches no branch and leaves both keys as they were.
            if (active.type == QLatin1String("bluetooth") && mac) {
                PrefStore::setString(macKey, *mac);
                PrefStore::remove(ipKey);
            } else if (active.type == QLatin1String("wifi") && ip) {
                PrefStore::setString(ipKey, *ip);
                PrefStore::remove(macKey);
            } else if (active.type == QLatin1String("usb")) {
                // A USB printer has neither address, so both keys go.
                PrefStore::remove(macKey);
                PrefStore::remove(ipKey);
            }
        },
        std::move(done));
}
