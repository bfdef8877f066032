/*
 * Looks up the saved printers and, when there are none, puts up a sheet whose button leads to the
 * printer settings page. The lookup, the sheet and the user's answer each come back through a
 * callback, so the screen is held weakly and tested again at each stage. Where a sheet or page
 * cannot be opened, a snack bar carries the message instead.
 */
#include "labels/screens/LabelPrinterMissing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "printing/SavedPrintersStore.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PrinterQuestionSheet.h"
#include "ui/Util.h"

namespace labelprintermissing {

namespace {

// Prefers the application-wide navigator and falls back to the one around context. Having no
// navigator and getting null from pushNamed end the same way, with a written hint.
void openPrinterSettings(QWidget *context) {
    Navigator *navigator = navigatorKey.currentState();
    if (navigator == nullptr) {
        navigator = Navigator::of(context);
    }
    if (navigator == nullptr ||
        navigator->pushNamed(QStringLiteral("PrinterSettingsScreen")) == nullptr) {
        Util::showSnackBar(context, QStringLiteral("Add a printer in Printer Settings first."));
    }
}

}  // namespace

void offerPrinterSettings(QWidget *context, Completion<bool> done) {
    const QPointer<QWidget> screen(context);
    SavedPrintersStore::getAll(Completion<SavedPrintersStore::Printers>(
        [screen, done](const SavedPrintersStore::Printers &printers) {
            // A screen closed during the lookup reports false just as existing printers do,
            // because nobody was told anything.
            if (!printers.isEmpty() || !screen) {
                done(false);
                return;
            }
            Util::AdaptiveSheetOptions options;
            options.showCloseButton = false;
            NavRoute *route = Util::showAdaptiveSheet(
                screen,
                [](QWidget *parent) {
                    return printerQuestionSheet(
                        parent, {.sheetName = QStringLiteral("labelPrinterMissingSheet"),
                                 .messageName = QStringLiteral("labelPrinterMissingMessage"),
                                 .actionName = QStringLiteral("openPrinterSettings"),
                                 .title = QStringLiteral("Label printer"),
                                 .message = QStringLiteral(
                                     "No printer is saved yet. Add your label printer in "
                                     "Printer Settings to print labels."),
                                 .action = QStringLiteral("Printer Settings")});
                },
                Completion<QVariant>([screen](const QVariant &answer) {
                    // Dismissing the sheet without a value gives an invalid QVariant, which reads
                    // as false, so only the action button leads on.
                    if (answer.toBool() && screen) {
                        openPrinterSettings(screen);
                    }
                }),
                options);
            if (route == nullptr) {
                Util::showSnackBar(screen, QStringLiteral("No printer is saved. Add one in Printer "
                                                          "Settings to print labels."));
            }
            // Reported as soon as the sheet or snack bar is up, without waiting for the user's
            // answer; true means told, not that a printer was added.
            done(true);
        }));
}

}  // namespace labelprintermissing
