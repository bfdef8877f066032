/*
 * Drives the whole application through its own widgets and checks the outcome at both ends, the
 * rows the server holds and the bytes a printer receives. A loopback listener stands where the
 * printer would be, and its job is rendered to a picture and decoded, so the check covers what
 * would be on paper. Qt Test runs the private slots in the order they are declared, and the steps
 * build on each other: initTestCase starts the app and signs in, the second slot gives the
 * listener the label role, the third prints to it. The slots share the running app and the
 * listener, so neither is set up again in between.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "billdispatch/support/DispatchTestSupport.h"
#include "catalogue/itemlist/widgets/InvoiceProductList.h"
#include "components/InvoiceButtonTheme.h"
#include "labels/screens/GenerateBarcode.h"
#include "labels/screens/PreviewBarcodeScreen.h"
#include "labels/support/LabelStreamDump.h"
#include "printerscreens/PrinterSettingsScreen.h"
#include "printing/NetworkPrinter.h"
#include "printing/PrinterDiscovery.h"
#include "printing/SavedPrintersStore.h"
#include "road/support/RoadSupport.h"

using namespace road;

// Stickers for the shelf: the More menu's "Generate barcode", an item ticked, its stickers
// printed on the shop's label printer (a listener of ours); the printed barcode reads back
// as the code the server keeps for the item.
class RoadStickersTest : public QObject {
    Q_OBJECT

    RoadApp m_app;
    // Made in initTestCase and kept for the whole run: the printer slot connects to it and the
    // sticker slot reads the jobs it collected.
    std::unique_ptr<dispatchtest::LoopbackPrinter> m_printer;

    // Calls stockRows() anew each time and keeps no copy, because the sticker test polls it until
    // the barcode appears.
    static QJsonObject rowAtServer(qint64 stockId) { return stockRows().value(stockId); }

private Q_SLOTS:
    void initTestCase() {
        m_printer = std::make_unique<dispatchtest::LoopbackPrinter>();
        QVERIFY(m_printer->listening());
        NetworkPrinter::setPort(m_printer->port());
        // A printer scan looks at this machine only.
        PrinterDiscovery::setEnvironment(
            {.ownAddress = [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); },
             .targets =
                 [](const QString &) {
                     // The argument is ignored: whatever it is, the list of targets is this single
                     // address.
                     return std::optional<QStringList>(QStringList{QStringLiteral("127.0.0.1")});
                 },
             .timers = nullptr});
        // start() reports by text, where an empty string means success; QVERIFY2 prints the text
        // otherwise.
        const QString error = m_app.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(m_app.signIn(QStringLiteral("9800000000")));
    }

    // The shop's label printer, on this machine, added as a user adds it: the More menu's
    // printer settings, a network printer by its address typed in, then given the label role.
    void labelPrinterAdded() {
        // The cast gives null when another kind of screen opened, and the check below then ends
        // the test before the pointer is used.
        auto *settings = qobject_cast<PrinterSettingsScreen *>(m_app.openFromMore(
            QStringLiteral("Printer settings"), PrinterSettingsScreen::pageName()));
        QVERIFY(settings);
        QVERIFY(click(shown(QStringLiteral("type_wifi"))));
        QTRY_VERIFY(shown(QStringLiteral("openWifiSheet"), 100) != nullptr);
        QVERIFY(click(shown(QStringLiteral("openWifiSheet"))));
        QVERIFY(shown(QStringLiteral("wifiDeviceSheet")));
        // Opening the sheet can set a scan going. Its end is awaited so that the picture shows a
        // settled sheet and the manual entry does not run alongside a scan.
        QTRY_VERIFY_WITH_TIMEOUT(!settings->isWifiScanning(), 10000);
        QVERIFY(m_app.shot(QStringLiteral("label-printer-scan")));
        QVERIFY(clickNamed(QStringLiteral("enterIpManually")));
        QVERIFY(typeInto(QStringLiteral("ipField"), QStringLiteral("127.0.0.1")));
        QVERIFY(m_app.shot(QStringLiteral("label-printer-address")));
        // The button is looked up inside the manual address sheet, so another widget named
        // "connect" elsewhere in the window cannot be clicked by mistake.
        QVERIFY(click(shown<QWidget>(QStringLiteral("manualIpSheet"))
                          ->findChild<QPushButton *>(QStringLiteral("connect"))));
        // The id is "wifi:" followed by the address typed in. It is checked twice, here as the
        // active printer and at the end as the printer stored for the role.
        const QString id = QStringLiteral("wifi:127.0.0.1");
        QTRY_VERIFY_WITH_TIMEOUT(settings->activePrinterId() == id, 10000);

        // The label role: "Change" on its card, the printer just added picked.
        QWidget *labelCard = nullptr;
        // The lambda is called on the spot and run again at each try. It clears labelCard first,
        // so a pointer found in an earlier try, perhaps to a card since rebuilt, is not carried
        // over to the click below.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                labelCard = nullptr;
                for (QWidget *card : visibleNamed(QStringLiteral("card"))) {
                    if (card->property("role").toString() == QLatin1String("label")) {
                        labelCard = card;
                    }
                }
                return labelCard != nullptr;
            }(),
            10000);
        // The card may lie below the visible part of the settings, so it is brought into view
        // before its button is clicked.
        scrollTo(labelCard);
        QVERIFY(click(labelCard->findChild<QPushButton *>(QStringLiteral("change"))));
        QVERIFY(shown(QStringLiteral("rolePrinterPicker")));
        QVERIFY(m_app.shot(QStringLiteral("label-printer-picker")));
        QVERIFY(clickNamed(QStringLiteral("printerTile")));
        // The cards are searched afresh instead of reusing labelCard, since picking a printer may
        // rebuild them. Until the label card names the new printer, the lambda gives false and the
        // wait goes on.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget *card : visibleNamed(QStringLiteral("card"))) {
                    auto *printer = card->findChild<QLabel *>(QStringLiteral("rolePrinter"));
                    if (card->property("role").toString() == QLatin1String("label") &&
                        printer != nullptr) {
                        return printer->text() == QLatin1String("WiFi Printer (127.0.0.1)");
                    }
                }
                return false;
            }(),
            10000);
        // Kept as the printer settings keep it.
        std::optional<QString> kept;
        // Needed next to kept: an empty kept could mean that no printer is stored or that the
        // callback has not run yet, and read tells the two apart.
        bool read = false;
        SavedPrintersStore::getRolePrinter(
            QStringLiteral("label"), [&](const std::optional<SavedPrinter> &printer) {
                kept = printer ? std::optional(printer->id) : std::nullopt;
                read = true;
            });
        QTRY_VERIFY(read);
        QCOMPARE(kept, std::optional<QString>(id));
        QVERIFY(m_app.shot(QStringLiteral("label-printer-set")));
    }

    // Needs the label role set by the slot before it. The item's stock id is noted when it is
    // ticked, and that id later fetches the server's barcode to compare with the printed one.
    void stickersPrintTheSavedCode() {
        auto *list = qobject_cast<InvoiceProductList *>(m_app.openFromMore(
            QStringLiteral("Generate barcode"), QStringLiteral("InvoiceProductList")));
        QVERIFY(list);
        QTRY_VERIFY_WITH_TIMEOUT(list->body() == InvoiceProductList::Body::Items, 15000);
        QLineEdit *search = list->searchField();
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("Poha"));
        int row = -1;
        // Finding the row is not enough: the list must also have laid it out, or there is no
        // checkbox rectangle to click. The row is reset at each try because the search can still
        // be narrowing the list and moving its rows.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                row = -1;
                const QList<StockRow> &items = list->shownItems();
                for (int i = 0; i < items.size() && row < 0; ++i) {
                    if (items.at(i)->product_name.value_or(QString()).startsWith(u"Poha")) {
                        row = i;
                    }
                }
                return row >= 0 && !list->partRect(row, itemlist::CardHit::Checkbox).isNull();
            }(),
            10000);
        const qint64 stockId = list->shownItems().at(row)->stock_id.value_or(0);
        // An item view takes mouse events on its viewport, so the click goes there, at the centre
        // of the checkbox.
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                          list->partRect(row, itemlist::CardHit::Checkbox).center());
        QTRY_VERIFY(list->continueBarShown());
        QVERIFY(m_app.shot(QStringLiteral("sticker-items")));
        QVERIFY(click(list->findChild<QPushButton *>(QStringLiteral("continueBar"))));

        auto *selection = shownOf<GenerateBarcode>(10000);
        QVERIFY(selection);
        // The label is read again at each try, as the total may be filled in after the screen has
        // opened. The text is compared whole, plural included.
        QTRY_COMPARE_WITH_TIMEOUT(
            selection->findChild<QLabel *>(QStringLiteral("totalProducts"))->text(),
            QStringLiteral("1 Items"), 10000);
        QVERIFY(m_app.shot(QStringLiteral("sticker-selection")));
        auto *action = selection->findChild<InvoiceButtonTheme *>(QStringLiteral("stickerAction"));
        QVERIFY(action && action->trailing());
        QVERIFY(click(action->trailing()));

        auto *preview = shownOf<PreviewBarcodeScreen>(15000);
        QVERIFY(preview);
        // Saved first: the server keeps the code the sticker carries.
        QString saved;
        // The assignment inside the condition keeps the code from the try that succeeded. An item
        // without a barcode gives an empty text, which keeps the wait going.
        QTRY_VERIFY_WITH_TIMEOUT(
            !(saved = rowAtServer(stockId).value(QStringLiteral("barcode")).toString()).isEmpty(),
            10000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("printBar"), 100) != nullptr, 10000);
        QVERIFY(m_app.shot(QStringLiteral("sticker-preview")));
        QVERIFY(click(shown(QStringLiteral("printBar"))));
        QTRY_VERIFY_WITH_TIMEOUT(!m_printer->jobs().isEmpty(), 15000);
        // The label as the printer would draw it, at 8 dots a millimetre, read back once all
        // of it came.
        QString printed;
        // The job can be listed while its bytes are still arriving, so each try renders what is
        // there so far. A null picture counts as an empty text, which cannot equal saved, known by
        // now to be non-empty. At 8 dots a millimetre a label 50 mm wide comes out 400 dots wide.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const labelstream::TsplPicture picture =
                    labelstream::renderTspl(m_printer->jobs().first(), 8);
                printed =
                    picture.image.isNull() ? QString() : labelstream::decodeBarcode(picture.image);
                return printed == saved;
            }(),
            10000);
        QCOMPARE(printed, saved);
        QVERIFY(m_app.shot(QStringLiteral("stickers-printed")));
    }
};

// Makes a QApplication, which widgets need, and runs the slots. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(RoadStickersTest)
#include "test_road_stickers.moc"
