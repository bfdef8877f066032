// The printing half of the sticker preview: the label printer card, the printer choice and
// the print run.

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "engine/LogCategory.h"
#include "labels/StickerPrint.h"
#include "labels/StickerValues.h"
#include "labels/screens/LabelSettingPickerSheet.h"
#include "labels/screens/PreviewBarcodeScreen.h"
#include "printerscreens/PrinterSettingsScreen.h"
#include "printing/RolePrinterResolver.h"
#include "printing/SavedPrintersStore.h"
#include "state/LabelPrinterProvider.h"
#include "ui/ModalOptions.h"
#include "ui/NavRoute.h"
#include "ui/NavRouter.h"
#include "ui/Navigator.h"
#include "ui/ScreenRegistry.h"
#include "ui/Util.h"

// Carries a print press through a chain of callbacks: a printer is resolved for the label role, a
// label setting is found or picked, the stickers are laid out as one flat list, a connection
// target is made, and StickerPrint gets the run. isPrinting is set when the run is built and
// cleared by its finish callback, which is also where printFinished is emitted. Without a printer,
// a dialog leads to the printer settings, and coming back from there reloads the shown name and
// address. The screen may close between steps, so the callbacks hold it through a QPointer.
TANDIRO_LOGGING_CATEGORY(lcStickerPrinting, "tandiro.labels.stickerprint")

namespace {

// Reading the assigned printer, changing it and resolving it for a run all use this one key, so
// they must keep agreeing on it.
const QString kLabelRole = QStringLiteral("label");
const QString kLabelRoleName = QStringLiteral("Label");

// "Label printer not set": closes with "cancel" or "settings".
class NoLabelPrinterDialog final : public QWidget {
public:
    explicit NoLabelPrinterDialog(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("NoLabelPrinterDialog"));
        setAttribute(Qt::WA_StyledBackground, true);
        setStyleSheet(
            QStringLiteral("#NoLabelPrinterDialog { background: white; border-radius: 16px; }"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 20, 24, 16);
        column->setSpacing(12);
        auto *title = new QLabel(QStringLiteral("Label printer not set"), this);
        title->setObjectName(QStringLiteral("title"));
        QFont big = title->font();
        big.setPixelSize(19);
        big.setWeight(QFont::DemiBold);
        title->setFont(big);
        column->addWidget(title);
        auto *text = new QLabel(
            QStringLiteral("Select a label printer in Printer Settings, then print again."), this);
        text->setWordWrap(true);
        column->addWidget(text);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        // Each result doubles as the button's object name and the value the route closes with;
        // _showNoLabelPrinterDialog compares against "settings", so the two strings must change
        // together.
        for (const auto &[caption, result] :
             {std::pair{QStringLiteral("Cancel"), QStringLiteral("cancel")},
              std::pair{QStringLiteral("Printer Settings"), QStringLiteral("settings")}}) {
            auto *button = new QPushButton(caption, this);
            button->setObjectName(result);
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            ThemePalette::followStyle(button, [] {
                return QStringLiteral(
                           "QPushButton { color: %1; font-weight: 600; "
                           "padding: 8px 14px; border: none; }")
                    .arg(appPrimaryColor);
            });
            // The click handler outlives the loop and its temporary list, so it captures its own
            // copy of the answer.
            const QString answer = result;
            connect(button, &QPushButton::clicked, this, [this, answer] {
                if (NavRoute *route = NavRoute::of(this)) {
                    route->close(answer);
                }
            });
            buttons->addWidget(button);
        }
        column->addLayout(buttons);
    }
};

LabelPrinterProvider *printLabels() {
    return appContainer().read(labelPrinterProvider);
}

}  // namespace

void PreviewBarcodeScreen::_snack(const QString &text) {
    Util::showSnackBar(this, text);
}

// Refills the printer name and address from the stored role. If the screen is gone when the answer
// arrives, nothing happens and done is not called.
void PreviewBarcodeScreen::_loadAssignedPrinter(Completion<> done) {
    QPointer<PreviewBarcodeScreen> self(this);
    SavedPrintersStore::getRolePrinter(
        kLabelRole, [self, done](const std::optional<SavedPrinter> &printer) {
            if (!self) {
                return;
            }
            if (printer) {
                self->printerName = printer->name;
                // Only the exact type "bluetooth" is shown by its MAC; any other type is shown by
                // its IP.
                self->printerAddress =
                    printer->type == QLatin1String("bluetooth") ? printer->mac : printer->ip;
            } else {
                // Both fields are cleared together, so a printer that is no longer assigned leaves
                // no old name or address behind.
                self->printerName.reset();
                self->printerAddress.reset();
            }
            // The content is rebuilt before the signal and done, so whoever listens finds it
            // already showing the new printer.
            self->rebuild();
            Q_EMIT self->printerLoaded();
            done();
        });
}

void PreviewBarcodeScreen::_changePrinter() {
    QPointer<PreviewBarcodeScreen> self(this);
    RolePrinterResolver::resolveRolePrinter(this, kLabelRole, kLabelRoleName, true,
                                            [self](const std::optional<SavedPrinter> &printer) {
                                                // The printer passed in serves only as a sign that
                                                // one was chosen; the values shown are read again
                                                // from the store. An empty answer leaves the fields
                                                // as they were.
                                                if (self && printer) {
                                                    self->_loadAssignedPrinter();
                                                }
                                            });
}

void PreviewBarcodeScreen::_handlePrint() {
    // A press during a run is dropped, not queued; finish clears the flag once the run ends.
    if (!isPrinting) {
        _printWithLabelPrinter(_selectedItems());
    }
}

void PreviewBarcodeScreen::_printWithLabelPrinter(const QList<StockRow> &products) {
    QPointer<PreviewBarcodeScreen> self(this);
    RolePrinterResolver::resolveRolePrinter(
        this, kLabelRole, kLabelRoleName, false,
        [self, products](const std::optional<SavedPrinter> &printer) {
            if (!self) {
                return;
            }
            if (!printer) {
                self->_showNoLabelPrinterDialog();
                return;
            }
            // The callback's parameter is a reference, while the settings request or the picker
            // may answer later, so the printer is copied for those steps.
            const SavedPrinter chosen = *printer;
            // Shared by both paths below, whether the settings are already loaded or have just
            // been requested. The choice goes in order: the default setting prints at once, an
            // empty list ends with a message, and otherwise the user picks one. Closing the picker
            // without a setting starts no run.
            const auto withSettings = [self, chosen, products] {
                if (!self) {
                    return;
                }
                if (const std::optional<Setting> setting = printLabels()->defaultSetting()) {
                    self->_runLabelPrint(chosen, products, *setting);
                    return;
                }
                if (printLabels()->settings().isEmpty()) {
                    self->_snack(
                        QStringLiteral("No label settings found. Create one in Label Designer."));
                    return;
                }
                LabelSettingPickerSheet::show(
                    self, self->_businessId(),
                    [self, chosen, products](const std::optional<Setting> &setting) {
                        if (self && setting) {
                            self->_runLabelPrint(chosen, products, *setting);
                        }
                    });
            };
            // The list is requested only when none is held. The request's bool is ignored, because
            // withSettings looks at the list itself and reports an empty one.
            if (printLabels()->settings().isEmpty()) {
                printLabels()->getList(self->_businessId(), false, self,
                                       [withSettings](bool) { withSettings(); });
            } else {
                withSettings();
            }
        });
}

// Builds all input for the run up front, then connects and prints through callbacks. Each outcome
// reported here ends in finish, which a new way out must call too, or isPrinting stays true and
// _handlePrint ignores further presses.
void PreviewBarcodeScreen::_runLabelPrint(const SavedPrinter &printer,
                                          const QList<StockRow> &products, const Setting &setting) {
    isPrinting = true;
    rebuild();
    bool fellBack = false;
    // fellBack reports that the saved design could not be used; the run goes on with the default
    // layout and the user is told.
    LabelDesign design = stickers::buildDesign(setting, &fellBack);
    // Alters the design in place, so it must come before the print callbacks below capture their
    // copy.
    _addSwitchedValues(design);
    if (fellBack) {
        _snack(QStringLiteral("Saved design not readable. Using default layout."));
    }
    // Each sticker's values are fixed as the run starts (the date is made per label), so
    // the run needs nothing of the screen if it closes meanwhile.
    QList<LabelData> labels;
    // One entry per sticker, in product order: counts of 2 and 3 give five entries, with indexes 0
    // and 1 for the first product and 2 to 4 for the second. A count of 0 adds nothing.
    for (const StockRow &product : products) {
        const LabelData values = _labelData(*product);
        for (int copy = 0; copy < countOf(*product); ++copy) {
            labels.append(values);
        }
    }
    const LabelSettings settings = stickers::runSettings(setting, _effectiveGap(&setting));
    const stickers::Stream stream = stickers::streamFor(setting);
    QPointer<PreviewBarcodeScreen> self(this);
    // The flag is cleared before the rebuild, so the new content is built for an idle screen, and
    // printFinished comes last. With the screen gone, all three are skipped.
    const auto finish = [self](bool ok) {
        if (self) {
            self->isPrinting = false;
            self->rebuild();
            Q_EMIT self->printFinished(ok);
        }
    };
    LabelTarget::forPrinter(printer, [self, design, settings, stream, labels,
                                      finish](const std::optional<LabelTarget> &target) {
        // No target means nothing was sent; the message needs the screen, while finish checks for
        // it by itself.
        if (!target) {
            if (self) {
                self->_snack(QStringLiteral("Could not prepare the printer connection."));
            }
            finish(false);
            return;
        }
        const QString name = target->name;
        const int total = int(labels.size());
        StickerPrint::run(
            *target, design, settings, stream, total,
            [labels](int index) {
                // The captured list is const inside this lambda, so the date goes into a copy. The
                // index must stay from 0 to total - 1, the range of the list that total was taken
                // from.
                LabelData values = labels.at(index);
                values.insert(QStringLiteral("date"), labelToday());
                return values;
            },
            nullptr,
            [self, name, total, finish](const StickerPrint::Result &result) {
                if (self) {
                    // On success the message gives the number of stickers prepared for the run,
                    // not a count taken from the result. A failure shows the error text if there
                    // is one, otherwise a general hint.
                    if (result.ok) {
                        self->_snack(QString::number(total) + QStringLiteral(" label(s) sent to ") +
                                     name);
                    } else if (!result.error.isEmpty()) {
                        qCDebug(lcStickerPrinting).noquote()
                            << "Label print error: " + result.error;
                        self->_snack(QStringLiteral("Label print failed: ") + result.error);
                    } else {
                        self->_snack(
                            QStringLiteral("Label print failed. Check the printer connection."));
                    }
                }
                finish(result.ok);
            });
    });
}

void PreviewBarcodeScreen::_showNoLabelPrinterDialog() {
    Navigator *navigator = Navigator::of(this);
    // Without a navigator there is nowhere to show the dialog, so the press ends here silently.
    if (navigator == nullptr) {
        return;
    }
    ModalOptions options;
    options.placement = ModalOptions::Placement::Centre;
    options.maxWidth = 420;
    options.margin = 24;
    QPointer<PreviewBarcodeScreen> self(this);
    navigator->pushModal(
        QStringLiteral("NoLabelPrinterDialog"), options,
        [](QWidget *parent) { return new NoLabelPrinterDialog(parent); },
        Completion<QVariant>(this, [self](const QVariant &result) {
            // Only "settings" leads on. "cancel" does nothing, and neither does an empty result,
            // which turns into an empty string.
            if (self && result.toString() == QLatin1String("settings")) {
                self->_openPrinterSettings();
            }
        }));
}

void PreviewBarcodeScreen::_openPrinterSettings() {
    QPointer<PreviewBarcodeScreen> self(this);
    NavRouter::push(false, QStringLiteral("printer_settings"),
                    ScreenRegistry::makeNamed(
                        QStringLiteral("PrinterSettingsScreen"),
                        [] { return new PrinterSettingsScreen(); }, "StickerPrinting"),
                    this, [self](const QVariant &) {
                        // The role is read again whatever the settings screen returned, as the
                        // assignment may have changed there. The print is not resumed; the user
                        // presses the button again.
                        if (self) {
                            self->_loadAssignedPrinter();
                        }
                    });
}
