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
#include "ui/Util.h"

namespace labelprintermissing {

namespace {

QWidget *missingPrinterSheet(QWidget *parent) {
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("labelPrinterMissingSheet"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Label printer"), body);
    QFont bold = title->font();
    bold.setPixelSize(17);
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto *text = new QLabel(QStringLiteral("No printer is saved yet. Add your label printer in "
                                           "Printer Settings to print labels."),
                            body);
    text->setObjectName(QStringLiteral("labelPrinterMissingMessage"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *later = new QPushButton(QStringLiteral("Not now"), body);
    later->setObjectName(QStringLiteral("notNow"));
    later->setFlat(true);
    later->setStyleSheet(QStringLiteral("color: #757575;"));
    auto *open = new QPushButton(QStringLiteral("Printer Settings"), body);
    open->setObjectName(QStringLiteral("openPrinterSettings"));
    open->setFlat(true);
    QFont semi = open->font();
    semi.setWeight(QFont::DemiBold);
    open->setFont(semi);
    open->setStyleSheet(
        QStringLiteral("color: %1;").arg(HexColor::hexToColor(appPrimaryColor).name()));
    QObject::connect(later, &QPushButton::clicked, body, [body] {
        if (NavRoute *route = NavRoute::of(body)) {
            route->close(false);
        }
    });
    QObject::connect(open, &QPushButton::clicked, body, [body] {
        if (NavRoute *route = NavRoute::of(body)) {
            route->close(true);
        }
    });
    buttons->addWidget(later);
    buttons->addWidget(open);
    column->addLayout(buttons);
    return body;
}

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
            if (!printers.isEmpty() || !screen) {
                done(false);
                return;
            }
            Util::AdaptiveSheetOptions options;
            options.showCloseButton = false;
            NavRoute *route = Util::showAdaptiveSheet(
                screen, [](QWidget *parent) { return missingPrinterSheet(parent); },
                Completion<QVariant>([screen](const QVariant &answer) {
                    if (answer.toBool() && screen) {
                        openPrinterSettings(screen);
                    }
                }),
                options);
            if (route == nullptr) {
                Util::showSnackBar(screen, QStringLiteral("No printer is saved. Add one in Printer "
                                                          "Settings to print labels."));
            }
            done(true);
        }));
}

}  // namespace labelprintermissing
