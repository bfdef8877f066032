/*
 * Finds the printer of a role through a chain of asynchronous store calls and asks the user only
 * when stored data does not settle it. resolveRolePrinter() tries the assigned printer,
 * resolveFromList() deals with an empty or single-entry list, and askForRolePrinter() opens the
 * installed picker and stores the choice. The asking screen travels along as a QPointer, and done
 * is handed from step to step until one of them answers.
 */
#include "printing/RolePrinterResolver.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/container/ProviderContainer.h"
#include "engine/LogCategory.h"
#include "printing/SavedPrintersStore.h"

TANDIRO_LOGGING_CATEGORY(lcRolePrinter, "tandiro.printing.roles")

namespace {

using MaybeRolePrinter = std::optional<SavedPrinter>;

// Starts as an empty function, which is how showRolePrinterPicker() recognises that none is
// installed.
const Provider<RolePrinterPicker> rolePrinterPicker{"rolePrinterPicker",
                                                    [] { return new RolePrinterPicker(); }};

// Steps 4 to 8: ask the user, unless the asking screen went away meanwhile.
void askForRolePrinter(const QPointer<QObject> &context, const QString &role, const QString &label,
                       const QList<SavedPrinter> &printers,
                       const Completion<MaybeRolePrinter> &done) {
    if (!context) {
        done(std::nullopt);
        return;
    }
    SavedPrintersStore::getRolePrinterId(
        role, [context, role, label, printers, done](const std::optional<QString> &currentId) {
            // Checked again because the store answers in a later turn of the event loop, and the
            // screen may have been destroyed in between.
            if (!context) {
                done(std::nullopt);
                return;
            }
            RolePrinterResolver::showRolePrinterPicker(
                context, currentId, printers, label,
                Completion<MaybeRolePrinter>([role, done](const MaybeRolePrinter &chosen) {
                    // Closing the picker writes nothing, so an earlier assignment of the role
                    // stays.
                    if (!chosen) {
                        done(std::nullopt);
                        return;
                    }
                    // Answers after the id is stored, so a caller that reads the role from done
                    // finds the new printer.
                    SavedPrintersStore::setRolePrinterId(role, chosen->id,
                                                         [done, chosen] { done(chosen); });
                }));
        });
}

void resolveFromList(const QPointer<QObject> &context, const QString &role, const QString &label,
                     bool forceAsk, const Completion<MaybeRolePrinter> &done) {
    SavedPrintersStore::getAll(
        [context, role, label, forceAsk, done](const QList<SavedPrinter> &printers) {
            // Comes before the forceAsk check: with nothing saved, no picker opens even when
            // asking is forced.
            if (printers.isEmpty()) {
                done(std::nullopt);
                return;
            }
            // One saved printer is assigned without asking; two, or one with forceAsk, go on to
            // the picker.
            if (printers.size() == 1 && !forceAsk) {
                const SavedPrinter only = printers.first();
                SavedPrintersStore::setRolePrinterId(role, only.id, [done, only] { done(only); });
                return;
            }
            askForRolePrinter(context, role, label, printers, done);
        });
}

}  // namespace

void RolePrinterResolver::resolveRolePrinter(QObject *context, const QString &role,
                                             const QString &label, bool forceAsk,
                                             Completion<MaybeRolePrinter> done) {
    // Becomes null when the screen is destroyed; askForRolePrinter() tests it before opening
    // anything.
    const QPointer<QObject> asking(context);
    if (forceAsk) {
        resolveFromList(asking, role, label, true, done);
        return;
    }
    // An assignment whose printer is no longer saved also comes back as none, so such a role
    // continues with the list.
    SavedPrintersStore::getRolePrinter(
        role, [asking, role, label, done](const MaybeRolePrinter &assigned) {
            if (assigned) {
                done(assigned);
                return;
            }
            resolveFromList(asking, role, label, false, done);
        });
}

void RolePrinterResolver::setPicker(RolePrinterPicker picker) {
    *appContainer().read(rolePrinterPicker) = std::move(picker);
}

void RolePrinterResolver::showRolePrinterPicker(QObject *context,
                                                const std::optional<QString> &currentId,
                                                const QList<SavedPrinter> &printers,
                                                const QString &label,
                                                Completion<MaybeRolePrinter> chosen) {
    const RolePrinterPicker &picker = *appContainer().read(rolePrinterPicker);
    // Answering here keeps the caller from waiting on a choice that nobody can make.
    if (!picker) {
        qCWarning(lcRolePrinter) << "no role printer picker installed";
        chosen(std::nullopt);
        return;
    }
    picker(context, currentId, printers, label, std::move(chosen));
}
