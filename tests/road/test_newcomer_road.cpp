/*
 * Runs the whole app through one continuous session, from sign-in to a sale, printing, sharing,
 * edits, a purchase, a return, a new product and a settings switch, checking results on screen and
 * against what the server reports. Qt Test calls the private slots in the order they are declared,
 * and they build on each other: the sale stores its ids and quantities in members, and the later
 * edits, the return and the stock checks read them. A slot run alone, or after the sale failed,
 * therefore lacks the state it needs. Stock is compared with a snapshot taken at start-up, so an
 * expected figure is that snapshot adjusted by the road's own bills. Widgets are mostly found by
 * object name, and the app's asynchronous answers are awaited with timeouts rather than fixed
 * pauses.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "billdispatch/support/DispatchTestSupport.h"
#include "billing/InvoiceCreateBill.h"
#include "billing/SaleReturnCreateBill.h"
#include "billview/settle/BillInvoiceCard.h"
#include "billview/view/BillInvoiceScreen.h"
#include "billview/view/BillPreview.h"
#include "boot/StartupSequence.h"
#include "catalogue/itemlist/rules/ItemListRules.h"
#include "catalogue/itemlist/widgets/InvoiceProductList.h"
#include "components/CustomToggleSwitch.h"
#include "components/CustomeCheckbox.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/text/ShopClock.h"
#include "dashboard/DashboardLists.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "engine/BinaryMessenger.h"
#include "printing/NetworkPrinter.h"
#include "printing/PrinterDiscovery.h"
#include "road/support/RoadSupport.h"
#include "shared/ScreenLooks.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"

using namespace road;

// A newcomer's first hour, as scripts/run opens the app: the real start-up with no native
// side, against the server's demo business, driven by clicks and keys only.
class NewcomerRoadTest : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase and shared by the slots after it, so the screen one slot leaves
    // open is where the next begins.
    RoadApp m_app;
    // A QPointer, as the app owns the screen and may delete it between slots: it then reads null
    // instead of dangling. Set by the sale and set again after each save in saleEdited.
    QPointer<BillInvoiceScreen> m_bill;
    // Held for the life of the test object, since the port given to the app in initTestCase must
    // still be listening when printToNetworkPrinter runs.
    std::unique_ptr<dispatchtest::LoopbackPrinter> m_printer;
    QString m_saleOrder;                        // the sold bill's order id, "ORD-60048"
    QString m_saleInvoice;                      // the number printed on it, "INV-47"
    QString m_seededReturn;                     // the newest sale return before the road's
    qint64 m_saleId = 0;                        // the sold bill's id
    QString m_returnOrder;                      // the road's credit note's order id
    // Keyed by stock id and not refreshed after initTestCase. Later checks work from it and the
    // running quantities below, so an error in one save cannot slip into the baseline of the next.
    QHash<qint64, QJsonObject> m_stockAtStart;  // the stock rows before the road
    qint64 m_riceId = 0;                        // the rice sold, and returned
    // In the stock's base units, like the returned quantity below. It is the bill's present
    // quantity, not a sum of sales: each edit in saleEdited moves it by its step.
    double m_riceSold = 0;
    double m_riceReturned = 0;
    qint64 m_phoneId = 0;   // the phone sold by its serial number
    QString m_phoneSerial;  // that serial number

    bool shot(const QString &name) { return m_app.shot(name); }
    QWidget *openFromMore(const QString &entry, const QString &screen) {
        return m_app.openFromMore(entry, screen);
    }
    bool pickParty(const QString &search, const QString &picture = {}) {
        return m_app.pickParty(search, picture);
    }

    // The settings page asks for the switches once it is on screen: the rows count once that
    // answer is in.
    static bool switchesLoaded() {
        // The provider the app itself uses, read from its container, so the wait follows the
        // page's own request.
        CommonProvider *switches = appContainer().read(commonProvider);
        // The page may not have begun its request yet, and a flag that is still false would
        // satisfy the second wait at once. This wait gives loading up to a second to start; its
        // result is dropped because a quick answer can come and go between two looks.
        static_cast<void>(
            QTest::qWaitFor([switches] { return switches->isPosSettingLoading(); }, 1000));
        return QTest::qWaitFor([switches] { return !switches->isPosSettingLoading(); }, 10000);
    }

    static QString documents() { return RoadApp::documents(); }

    // On the dashboard's recent bills, the edit badge of the bill with that order id, scrolled
    // into view and tapped; the editor it opens on the saved bill, or null.
    template <class Editor>
    Editor *openEditor(const QString &orderId) {
        // Null here, as at the other early exits, is passed up to the caller, whose QVERIFY then
        // fails the slot; the QVERIFY macros cannot be used in a function that returns a value.
        auto *dashboard = shownOf<NewInvoiceDashboard>(15000);
        if (dashboard == nullptr) {
            return nullptr;
        }
        BillCardsView *bills = dashboard->billsView();
        int row = -1;
        // Searches afresh at each poll, because the cards can arrive or change places while
        // waiting. The row is reset first so that an index from an earlier look is not kept when
        // the bill is absent.
        const auto listed = [&] {
            row = -1;
            for (int i = 0; i < bills->count(); ++i) {
                if (bills->billAt(i).order_id == orderId) {
                    row = i;
                }
            }
            // Being in the data is not enough for a click: the view must be visible, the card laid
            // out, and its edit badge have an area.
            return row >= 0 && bills->isVisible() && !bills->cardRect(row).isEmpty() &&
                   !BillInvoiceCard::badgeRect(bills->cardRect(row), bills->faceAt(row),
                                               BillInvoiceCard::Badge::edit)
                        .isEmpty();
        };
        if (!QTest::qWaitFor(listed, 15000)) {
            qWarning() << orderId << "has no edit badge among" << bills->count() << "bills";
            return nullptr;
        }
        // Worked out at each call, not stored, as both the row and the card's rectangle can change
        // between scrolling and clicking.
        const auto badge = [&] {
            return BillInvoiceCard::badgeRect(bills->cardRect(row), bills->faceAt(row),
                                              BillInvoiceCard::Badge::edit);
        };
        // The card's row scrolled into view, as a user would.
        for (QWidget *w = bills->parentWidget(); w != nullptr; w = w->parentWidget()) {
            // The nearest enclosing scroll area is the one moved. The badge's centre is mapped to
            // that area's content widget, the coordinates ensureVisible expects, with margins of
            // 20 and 80 pixels to keep it off the edges.
            if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
                const QPoint at = bills->mapTo(scroll->widget(), badge().center());
                scroll->ensureVisible(at.x(), at.y(), 20, 80);
                break;
            }
        }
        // Looked up again after the picture, which also brings the row up to date for the click
        // below.
        if (!m_app.shot(QStringLiteral("recent-bills")) || !listed()) {
            return nullptr;
        }
        // The click goes to the list view at the badge's position, since the badge is known here
        // as a rectangle in the view and not as a widget of its own.
        QTest::mouseClick(bills, Qt::LeftButton, {}, badge().center());
        // The editor of the saved bill (the counter's own new bill stays apart).
        Editor *editor = nullptr;
        // The result is dropped because the pointer carries it: it stays null when no editor shows
        // in time.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                // The editor may sit under any top-level window, so all of them are searched.
                // Being visible and in edit mode is what tells it from an editor holding a new
                // bill.
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    for (auto *e : top->findChildren<Editor *>()) {
                        if (e->isVisible() && e->isEdit()) {
                            editor = e;
                        }
                    }
                }
                return editor != nullptr;
            },
            15000));
        return editor;
    }

    // The rice's stock as the stock list, opened from the dashboard, shows it on its card,
    // waited for until it is the one expected; -1 when the list does not show it.
    double riceOnScreen(const QString &shotName, double expected) {
        auto *list = qobject_cast<InvoiceProductList *>(
            m_app.openQuickAction(QStringLiteral("stockin"), QStringLiteral("InvoiceProductList")));
        if (list == nullptr) {
            return -1;
        }
        QLineEdit *search = list->searchField();
        search->setFocus();
        // Typing replaces the selection, so a search text already in the field does not get in
        // front of the new one.
        search->selectAll();
        QTest::keyClicks(search, QStringLiteral("Basmati Rice"));
        // Keeps the last figure seen even when the wait runs out. If 48 is expected and the card
        // stays at 50, the caller gets 50 after ten seconds and its comparison reports that
        // number, not a bare timeout.
        double shownQty = -1;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                for (const StockRow &item : list->shownItems()) {
                    if (item->stock_id == m_riceId) {
                        // The figure is the text worked out for the card, turned back into a
                        // number; a row with no figure counts as -1, the same answer as a row not
                        // found.
                        shownQty =
                            itemlist::stockFigure(*item).value_or(QStringLiteral("-1")).toDouble();
                        // An exact comparison of doubles, which works because the callers pass a
                        // rounded, whole figure. A row still showing the old stock returns false
                        // and is polled again.
                        return shownQty == expected;
                    }
                }
                return false;
            },
            10000));
        static_cast<void>(m_app.shot(shotName));
        return shownQty;
    }

private Q_SLOTS:
    void initTestCase() {
        // The network printer is a listener of ours on this machine; the app prints to its port.
        m_printer = std::make_unique<dispatchtest::LoopbackPrinter>();
        QVERIFY(m_printer->listening());
        NetworkPrinter::setPort(m_printer->port());
        // No scan of a real network: this machine has no Wi-Fi address to the app.
        PrinterDiscovery::setEnvironment(
            {.ownAddress = [] { return std::optional<QString>(); },
             .targets = [](const QString &) { return std::optional<QStringList>(); },
             .timers = nullptr});
        // Start-up reports failure as text and success as an empty string. A failure in
        // initTestCase makes Qt Test skip the other slots.
        const QString error = m_app.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Taken before the road makes its first bill; taken later, it would already include the
        // road's own movements.
        m_stockAtStart = stockRows();
        // Guards the baseline: with an empty or cut-short list, the later comparisons would read
        // missing rows.
        QVERIFY(m_stockAtStart.size() > 200);
        // Bill type "2" is the sale return, as "1" is the sale and "3" the purchase in the slots
        // below. saleReturn knows its own credit note has arrived when the newest order id differs
        // from this one.
        m_seededReturn =
            newestBill(QStringLiteral("2")).value(QStringLiteral("order_id")).toString();
    }

    void signIn() {
        QVERIFY(m_app.signIn(QStringLiteral("9800000000")));
        // Pictured once its lists are in, not over the skeleton.
        const QPointer<NewInvoiceDashboard> dashboard = shownOf<NewInvoiceDashboard>(15000);
        QVERIFY(dashboard);
        // The pointer is tested inside the condition because the macro runs the event loop between
        // tries, and the dashboard could be replaced meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(
            dashboard && dashboard->page() == NewInvoiceDashboard::Page::content, 15000);
        QVERIFY(shot(QStringLiteral("dashboard")));
    }

    // Three items (one plain, one by batch, one by serial number) for a party, saved.
    void sellThreeItems() {
        QVERIFY(clickNamed(QStringLiteral("NewInvoiceTile")));
        QVERIFY(shown(QStringLiteral("InvoiceCreateBill")));
        // Held in a QPointer and verified again before each use below: adding items and handling
        // pickers run the event loop, during which the page could be deleted.
        const QPointer<InvoiceProductList> list =
            shown<InvoiceProductList>(QStringLiteral("InvoiceProductList"));
        QVERIFY(list);
        // Both are awaited before typing: the layout decides how the rows are drawn, and an empty
        // list has nothing to add.
        QTRY_VERIFY_WITH_TIMEOUT(list && list->layoutLoaded() && !list->shownItems().isEmpty(),
                                 10000);
        // The rice goes straight onto the bill. The milk and the phone each open a picker, which
        // has to be answered and closed before the next item is searched for.
        QVERIFY(addPlainFromList(list, QStringLiteral("Basmati Rice")));
        QVERIFY(list);
        QVERIFY(addFromList(list, QStringLiteral("Toned Milk")));
        const QPointer<QWidget> batch = shown(QStringLiteral("batchCard_0"));
        QVERIFY(batch);
        QVERIFY(shot(QStringLiteral("batch-picker")));
        QVERIFY(batch);
        QVERIFY(click(batch->findChild<QPushButton *>(QStringLiteral("plus"))));
        QVERIFY(clickNamed(QStringLiteral("addToBill")));
        // The picker must be gone first, or the next search and click would compete with a sheet
        // still lying over the list.
        QVERIFY(QTest::qWaitFor(
            [] { return visibleNamed(QStringLiteral("batchCard_0")).isEmpty(); }, 5000));
        QVERIFY(list);
        QVERIFY(addFromList(list, QStringLiteral("Smart Phone")));
        // The phone's first unit went in the week's bills: it is not offered again.
        const QPointer<QWidget> serial = shown(QStringLiteral("serial_1"));
        QVERIFY(serial);
        QVERIFY(visibleNamed(QStringLiteral("serial_0")).isEmpty());
        QVERIFY(shot(QStringLiteral("serial-picker")));
        QVERIFY(serial);
        QVERIFY(click(serial->findChild<QCheckBox *>(QStringLiteral("tick"))));
        QVERIFY(clickNamed(QStringLiteral("add")));
        QVERIFY(QTest::qWaitFor([] { return visibleNamed(QStringLiteral("serial_1")).isEmpty(); },
                                5000));

        // The party, from the party list the editor opens.
        QVERIFY(clickNamed(QStringLiteral("partyButton")));
        QVERIFY(pickParty(QStringLiteral("Ravi"), QStringLiteral("party-list")));
        auto *party = shown<QLabel>(QStringLiteral("partyName"));
        QVERIFY(party);
        // Retried rather than read once, since the label can be on screen before the chosen party
        // reaches it.
        QTRY_COMPARE_WITH_TIMEOUT(party->text(), QStringLiteral("Ravi Traders"), 5000);
        QVERIFY(shot(QStringLiteral("sale-bill")));

        QVERIFY(clickNamed(QStringLiteral("saveBill")));
        m_bill = shown<BillInvoiceScreen>(QStringLiteral("BillInvoiceScreen"), 15000);
        QVERIFY(m_bill);
        // Both conditions are needed: a view that is not loading may still have no rows, and
        // billView reads those rows directly.
        QVERIFY(QTest::qWaitFor(
            [this] {
                return m_bill && !m_bill->showsLoading() && !m_bill->previewRows().isEmpty();
            },
            15000));
        // The view drawn with what it loaded, its entrance over.
        QVERIFY(widgetwaits::settled(m_bill));
    }

    // The saved bill's view: its number, date, party and subtotal, and one way back.
    void billView() {
        // Stops here when the sale did not reach its bill view, instead of dereferencing a null
        // pointer below.
        QVERIFY(m_bill);
        QHash<QString, QString> meta;
        QString subtotal;
        // A meta row holds its label in the first cell and its value in the second, such as
        // "Invoice ID:" and "#INV-47"; shorter rows are passed over so that the second cell is
        // there to read. For the subtotal the last cell is the amount.
        for (const BillPreviewRow &row : m_bill->previewRows()) {
            if (row.kind == BillPreviewRow::Kind::Meta && row.cells.size() >= 2) {
                meta.insert(row.cells.at(0), row.cells.at(1));
            }
            if (row.kind == BillPreviewRow::Kind::Subtotal) {
                subtotal = row.cells.last();
            }
        }
        qInfo() << meta << subtotal;
        QVERIFY2(QRegularExpression(QStringLiteral("^#INV-\\d+$"))
                     .match(meta.value(QStringLiteral("Invoice ID:")))
                     .hasMatch(),
                 qPrintable(meta.value(QStringLiteral("Invoice ID:"))));
        QVERIFY2(meta.value(QStringLiteral("Date:"))
                     .contains(ShopClock::today().toString(QStringLiteral("dd-MMM-yyyy"))),
                 qPrintable(meta.value(QStringLiteral("Date:"))));
        QCOMPARE(meta.value(QStringLiteral("Party Name:")), QStringLiteral("Ravi Traders"));
        // Drops the leading "#" the view puts before the number: "#INV-47" becomes "INV-47". The
        // bare order id is what the dashboard's cards and the server's bills are matched with
        // later.
        m_saleOrder = meta.value(QStringLiteral("Order ID:")).mid(1);
        m_saleInvoice = meta.value(QStringLiteral("Invoice ID:")).mid(1);
        // The view shows the bill the server keeps.
        const QJsonObject kept = newestBill(QStringLiteral("1"));
        // The server keeps prefix and number apart, so they are joined before comparing: "INV-"
        // and 47 give "#INV-47".
        QCOMPARE(meta.value(QStringLiteral("Invoice ID:")),
                 QStringLiteral("#%1%2")
                     .arg(kept.value(QStringLiteral("invoice_prefix")).toString())
                     .arg(kept.value(QStringLiteral("invoice_id")).toInt()));
        QCOMPARE(kept.value(QStringLiteral("bill_items")).toArray().size(), 3);
        // Compared as text, not as numbers, so the view must show the amount with the same digits
        // and decimals the server sends.
        QCOMPARE(subtotal, QStringLiteral("₹") + kept.value(QStringLiteral("subtotal")).toString());
        m_saleId = kept.value(QStringLiteral("id")).toInteger();
        // Each line took its quantity out of stock, once.
        const QHash<qint64, QJsonObject> now = stockRows();
        // With 50 on hand at the start and a line of 2 base units, the row must now read 48. A
        // line taken out twice would read 46 and fail.
        for (const QJsonValue &value : kept.value(QStringLiteral("bill_items")).toArray()) {
            const QJsonObject line = value.toObject();
            const qint64 id = line.value(QStringLiteral("stock_id")).toInteger();
            const QJsonObject before = m_stockAtStart.value(id);
            QVERIFY2(!before.isEmpty(), qPrintable(QString::number(id)));
            QCOMPARE(onHandOf(now.value(id)), onHandOf(before) - baseQtyOf(line, before));
            // The bill itself tells which stock ids the road works with: the rice by the start of
            // its name, the phone by a serial number that is not empty.
            if (line.value(QStringLiteral("product_name")).toString().startsWith(u"Basmati")) {
                m_riceId = id;
                m_riceSold = baseQtyOf(line, before);
            }
            if (!line.value(QStringLiteral("imei_number")).toString().isEmpty()) {
                m_phoneId = id;
                m_phoneSerial = line.value(QStringLiteral("imei_number")).toString();
            }
        }
        // Zero is the members' starting value, so it means no line on the bill matched; the later
        // slots could not check their stock then.
        QVERIFY(m_riceId != 0);
        QVERIFY(m_phoneId != 0);
        int backs = 0;
        // The screen could show either of two back controls, so both names are counted together:
        // one passes, while none or one of each fails.
        for (const char *name : {"backAction", "CustomAppBarBack"}) {
            backs += int(visibleNamed(QLatin1String(name)).size());
        }
        QCOMPARE(backs, 1);
        QVERIFY(shot(QStringLiteral("bill-view")));
    }

    // Printed to the network printer on this machine.
    void printToNetworkPrinter() {
        QVERIFY(clickNamed(QStringLiteral("printAction")));
        QVERIFY(shown(QStringLiteral("printConfirmSheet")));
        QVERIFY(shot(QStringLiteral("print-confirm")));
        QVERIFY(clickNamed(QStringLiteral("printYes")));
        // No printer yet: the type is chosen, then the printer's address typed.
        QPointer<QWidget> wifi;
        // The tiles share one object name and are told apart by their label. They are looked for
        // again at each poll until the WiFi one is there.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (QWidget *tile : visibleNamed(QStringLiteral("printerTypeTile"))) {
                    auto *label = tile->findChild<QLabel *>(QStringLiteral("tileLabel"));
                    if (label != nullptr && label->text().startsWith(QLatin1String("WiFi"))) {
                        wifi = tile;
                    }
                }
                return wifi != nullptr;
            },
            10000));
        QVERIFY(shot(QStringLiteral("printer-type")));
        QVERIFY(wifi);
        QVERIFY(click(wifi));
        QVERIFY(shown(QStringLiteral("ipField")));
        QVERIFY(shot(QStringLiteral("wifi-printer")));
        QVERIFY(typeInto(QStringLiteral("ipField"), QStringLiteral("127.0.0.1")));
        QVERIFY(clickNamed(QStringLiteral("connectAndPrint")));
        // A job still being received does not count, only one that is a whole receipt. If none
        // comes within 20 seconds, the message gives the size of what did arrive.
        QVERIFY2(QTest::qWaitFor(
                     [this] {
                         for (const QByteArray &job : m_printer->jobs()) {
                             if (dispatchtest::isWholeReceipt(job)) {
                                 return true;
                             }
                         }
                         return false;
                     },
                     20000),
                 qPrintable(QString::number(m_printer->received().size())));
        const QByteArray receipt = m_printer->jobs().last();
        // Searched for in the raw bytes of the job, so the receipt has to carry these names as
        // text and not as a drawn image.
        QVERIFY(receipt.contains("Ravi Traders"));
        QVERIFY(receipt.contains("Smart Phone"));
        QVERIFY(QTest::qWaitFor([] { return visibleNamed(QStringLiteral("ipField")).isEmpty(); },
                                10000));
        // The send ends a moment after the printer has it all (the printer is given time to
        // take it in); till then its loading box keeps the bill's actions from a tap.
        QVERIFY(QTest::qWaitFor([] { return visibleNamed(QStringLiteral("loadingBox")).isEmpty(); },
                                10000));
        QVERIFY(shot(QStringLiteral("printed")));
    }

    // The bill's PDF, shared: kept in the Documents folder of this home.
    void sharePdf() {
        QVERIFY(clickNamed(QStringLiteral("shareAction")));
        QStringList pdfs;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The folder is read anew at each poll, so the list is cleared first. The size
                // limit keeps a file that has only just been created from ending the wait.
                // Whichever PDF is found first is the one checked, so this relies on the folder
                // holding no PDF beforehand.
                pdfs.clear();
                QDirIterator it(documents(), {QStringLiteral("*.pdf")}, QDir::Files,
                                QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    pdfs << it.next();
                }
                return !pdfs.isEmpty() && QFileInfo(pdfs.first()).size() > 1000;
            },
            20000));
        QFile pdf(pdfs.first());
        QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(pdfs.first()));
        // Every PDF file starts with this signature, so a file of another kind under that
        // extension fails here.
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
        const QPointer<QWidget> sheet = shown(QStringLiteral("shareSheet"));
        QVERIFY(sheet);
        QVERIFY(shot(QStringLiteral("share")));
        QVERIFY(sheet);
        sheet->grab().save(screenlooks::folder() + QStringLiteral("/road-share-sheet.png"));
        QVERIFY(clickNamed(QStringLiteral("shareClose")));
        QVERIFY(QTest::qWaitFor([] { return visibleNamed(QStringLiteral("shareSheet")).isEmpty(); },
                                5000));
    }

    // The sold bill edited twice from the dashboard's recent bills, the rice up by two and
    // then down by one: the server keeps one bill, and the stock follows each save.
    void saleEdited() {
        // A rice line of 1 becomes 3 on the first pass and 2 on the second. The second pass also
        // shows that an edited bill can be opened and edited again, and it tries the direction
        // that puts stock back.
        for (const int step : {2, -1}) {
            // Needed on each pass, as a save leaves the bill view open and the edit badge is on
            // the dashboard.
            QVERIFY(m_app.backToDashboard());
            QPointer<InvoiceCreateBill> editor = openEditor<InvoiceCreateBill>(m_saleOrder);
            QVERIFY(editor);
            QPointer<QWidget> rice;
            // The lambda is called within the macro's expression, so the search runs again at each
            // try until the editor has loaded its lines.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (QWidget *line :
                         editor->findChildren<QWidget *>(QStringLiteral("cartLine"))) {
                        auto *name = line->findChild<QLabel *>(QStringLiteral("lineName"));
                        if (name != nullptr && name->text().startsWith(u"Basmati")) {
                            rice = line;
                        }
                    }
                    return rice != nullptr;
                }(),
                15000);
            const QString button =
                step > 0 ? QStringLiteral("qtyPlus") : QStringLiteral("qtyMinus");
            auto *qty = rice->findChild<QLineEdit *>(QStringLiteral("qtyField"));
            QVERIFY(qty);
            const int before = qty->text().toInt();
            // One click at a time, with the field followed after each. From 1 with a step of 2 it
            // must read 2 and then 3; from 3 with a step of -1 it must read 2.
            for (int i = 0; i < std::abs(step); ++i) {
                QVERIFY(click(rice->findChild<QWidget *>(button)));
                QTRY_COMPARE(qty->text().toInt(), before + (step > 0 ? i + 1 : -(i + 1)));
            }
            // The phone's line still shows the serial it sold.
            const QStringList serialShown{QStringLiteral("\u25CF IMEI/Serial Number: <b>") +
                                          m_phoneSerial.toHtmlEscaped() + QStringLiteral("</b>")};
            // Returns the text of every serial line in the editor, so the comparison below fails
            // on a missing, a repeated or an extra serial alike.
            const auto serialsShown = [&editor] {
                QStringList texts;
                for (auto *text : editor->findChildren<QLabel *>(QStringLiteral("serialLine"))) {
                    texts.append(text->text());
                }
                return texts;
            };
            QTRY_COMPARE_WITH_TIMEOUT(serialsShown(), serialShown, 10000);
            QVERIFY(m_app.shot(step > 0 ? QStringLiteral("sale-edit-up")
                                        : QStringLiteral("sale-edit-down")));
            // Looked for inside this editor and not by name across the app, as the counter's own
            // new bill is the same kind of editor and can hold a button of the same name.
            QVERIFY(click(editor->findChild<QWidget *>(QStringLiteral("saveBill"))));
            m_bill = shown<BillInvoiceScreen>(QStringLiteral("BillInvoiceScreen"), 15000);
            QVERIFY(m_bill);
            // The step is added as it is, which holds as long as the rice's line is counted in its
            // base unit.
            m_riceSold += step;
            // An edit must take out only the difference. With 50 at the start and 1 sold, an edit
            // to 3 leaves 47; taking out 3 more without giving back the first 1 would leave 46.
            // The server is asked repeatedly until the figure fits.
            QTRY_COMPARE_WITH_TIMEOUT(onHandOf(stockRows().value(m_riceId)),
                                      onHandOf(m_stockAtStart.value(m_riceId)) - m_riceSold, 15000);
            const QJsonObject kept = newestBill(QStringLiteral("1"));
            // The newest sale still has the first order id, so the save changed that bill and did
            // not add another.
            QCOMPARE(kept.value(QStringLiteral("order_id")).toString(), m_saleOrder);
            QCOMPARE(kept.value(QStringLiteral("bill_items")).toArray().size(), 3);
            // The bill still sells that serial, and it stays out of stock.
            QStringList keptSerials;
            // Gathered in a list so that the comparison demands exactly one phone line with
            // exactly this serial; an empty list or a doubled line fails.
            for (const QJsonValue &line : kept.value(QStringLiteral("bill_items")).toArray()) {
                if (line.toObject().value(QStringLiteral("stock_id")).toInteger() == m_phoneId) {
                    keptSerials.append(
                        line.toObject().value(QStringLiteral("imei_number")).toString());
                }
            }
            QCOMPARE(keptSerials, QStringList{m_phoneSerial});
            const QJsonObject phone = stockRows().value(m_phoneId);
            // One less than at the start on both passes: changing the rice must not move the
            // phone's stock.
            QCOMPARE(onHandOf(phone), onHandOf(m_stockAtStart.value(m_phoneId)) - 1);
            // The serial must appear once among the phone's units and be marked sold. An edit that
            // released the serial and did not take it again would show another status.
            QStringList status;
            for (const QJsonValue &serial : phone.value(QStringLiteral("imei")).toArray()) {
                if (serial.toObject().value(QStringLiteral("imei_number")).toString() ==
                    m_phoneSerial) {
                    status.append(serial.toObject().value(QStringLiteral("status")).toString());
                }
            }
            QCOMPARE(status, QStringList{QStringLiteral("sold")});
        }
        QVERIFY(m_app.shot(QStringLiteral("sale-edited")));
    }

    // A purchase bill from the More menu, kept by the server.
    void purchaseBill() {
        QVERIFY(openFromMore(QStringLiteral("Purchase invoice"),
                             QStringLiteral("PurchaseInvoiceCreateBill")));
        QVERIFY(clickNamed(QStringLiteral("changeSupplier")));
        QVERIFY(pickParty(QStringLiteral("Kulkarni")));
        auto *supplier = shown<QLabel>(QStringLiteral("supplierName"));
        QVERIFY(supplier);
        QTRY_COMPARE_WITH_TIMEOUT(supplier->text(), QStringLiteral("Kulkarni Wholesale"), 5000);
        QVERIFY(clickNamed(QStringLiteral("addItem")));
        auto *list = shown<InvoiceProductList>(QStringLiteral("InvoiceProductList"));
        QVERIFY(list);
        QVERIFY(QTest::qWaitFor(
            [list] { return list->layoutLoaded() && !list->shownItems().isEmpty(); }, 10000));
        // The only product added, which is why the saved bill is expected to hold one line.
        QVERIFY(addFromList(list, QStringLiteral("Toor Dal")));
        QVERIFY(clickNamed(QStringLiteral("continueBar")));
        QVERIFY(shown(QStringLiteral("purchaseLine")));
        QVERIFY(shot(QStringLiteral("purchase-bill")));
        QVERIFY(clickNamed(QStringLiteral("savePurchaseBill")));
        const QPointer<BillInvoiceScreen> view =
            shown<BillInvoiceScreen>(QStringLiteral("BillInvoiceScreen"), 15000);
        QVERIFY(view);
        QVERIFY(QTest::qWaitFor(
            [&view] { return view && !view->showsLoading() && !view->previewRows().isEmpty(); },
            15000));
        // Read from the server once the view has loaded, so the checks concern the bill as stored
        // and not as typed.
        const QJsonObject kept = newestBill(QStringLiteral("3"));
        QCOMPARE(kept.value(QStringLiteral("party_name")).toString(),
                 QStringLiteral("Kulkarni Wholesale"));
        const QJsonArray items = kept.value(QStringLiteral("bill_items")).toArray();
        QCOMPARE(items.size(), 1);
        QVERIFY(items.first()
                    .toObject()
                    .value(QStringLiteral("product_name"))
                    .toString()
                    .startsWith(QLatin1String("Toor Dal")));
        QCOMPARE(kept.value(QStringLiteral("invoice_prefix")).toString(), QStringLiteral("PUR-"));
        // The purchase brought its quantity in.
        const QJsonObject line = items.first().toObject();
        // The stock id comes from the saved line. The sale did not touch this product, so the
        // start snapshot is its direct baseline: 20 at the start and 1 bought must give 21.
        const qint64 dal = line.value(QStringLiteral("stock_id")).toInteger();
        QCOMPARE(onHandOf(stockRows().value(dal)),
                 onHandOf(m_stockAtStart.value(dal)) + baseQtyOf(line, m_stockAtStart.value(dal)));
        QVERIFY(shot(QStringLiteral("purchase-view")));
    }

    // A sale return of the bill sold above, from the More menu, its refund left due (set off
    // against what the party owes), kept by the server.
    void saleReturn() {
        QVERIFY(
            openFromMore(QStringLiteral("Sale return"), QStringLiteral("SaleReturnCreateBill")));
        QVERIFY(clickNamed(QStringLiteral("partyChange")));
        QVERIFY(pickParty(QStringLiteral("Ravi")));
        auto *party = shown<QLabel>(QStringLiteral("partyName"));
        QVERIFY(party);
        QTRY_COMPARE_WITH_TIMEOUT(party->text(), QStringLiteral("Ravi Traders"), 5000);
        QVERIFY(clickNamed(QStringLiteral("refundChange")));
        QVERIFY(clickNamed(QStringLiteral("refund_due")));
        auto *refund = shown<QLabel>(QStringLiteral("refundMethod"));
        QVERIFY(refund);
        QTRY_COMPARE_WITH_TIMEOUT(refund->text(), QStringLiteral("Due"), 5000);
        // The refund sheet has to be gone before the next click, which is meant for the card on
        // the page behind it.
        QVERIFY(QTest::qWaitFor(
            [] { return visibleNamed(QStringLiteral("refundMethodSheet")).isEmpty(); }, 5000));
        QVERIFY(clickNamed(QStringLiteral("originalBillCard")));
        QPointer<QWidget> sold;
        // Rows share an object name, so the sold bill is found by how its title ends; other text
        // may stand before the number.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (QWidget *row : visibleNamed(QStringLiteral("billRow"))) {
                    auto *title = row->findChild<QLabel *>(QStringLiteral("billTitle"));
                    // The picker names bills by the number printed on them.
                    if (title != nullptr && title->text().endsWith(m_saleInvoice)) {
                        sold = row;
                    }
                }
                return sold != nullptr;
            },
            10000));
        QVERIFY(shot(QStringLiteral("return-bill-picker")));
        QVERIFY(sold);
        QVERIFY(clickThrough(sold));
        // The sold bill's items: the rice comes back, all of it.
        QPointer<QWidget> rice;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (QWidget *card : visibleNamed(QStringLiteral("returnItemCard"))) {
                    auto *name = card->findChild<QLabel *>(QStringLiteral("itemName"));
                    if (name != nullptr && name->text().startsWith(QLatin1String("Basmati"))) {
                        rice = card;
                    }
                }
                return rice != nullptr;
            },
            10000));
        QVERIFY(shot(QStringLiteral("return-items")));
        QVERIFY(rice);
        // Ticked without changing a quantity, so the return takes what the card offers. That must
        // be the quantity after both edits, which is compared with the sold figure below.
        QVERIFY(click(rice->findChild<QCheckBox *>(QStringLiteral("itemTick"))));
        QVERIFY(clickNamed(QStringLiteral("addSelectedItems")));
        QVERIFY(shown(QStringLiteral("returnLine")));
        QVERIFY(shot(QStringLiteral("sale-return")));
        QVERIFY(clickNamed(QStringLiteral("saveCreditNote")));
        QJsonObject kept;
        // Until the save goes through, the newest return is still the seeded one, so a different
        // order id marks the arrival. The last answer stays in this variable for the checks that
        // follow.
        QVERIFY(QTest::qWaitFor(
            [&] {
                kept = newestBill(QStringLiteral("2"));
                return kept.value(QStringLiteral("order_id")).toString() != m_seededReturn;
            },
            15000));
        QCOMPARE(kept.value(QStringLiteral("party_name")).toString(),
                 QStringLiteral("Ravi Traders"));
        QCOMPARE(kept.value(QStringLiteral("invoice_prefix")).toString(), QStringLiteral("SR-"));
        // Ties the credit note to the sale by its id; returnEdited later counts credit notes by
        // this same link.
        QCOMPARE(kept.value(QStringLiteral("ref_bill_id")).toInteger(), m_saleId);
        // Left due: nothing refunded yet.
        QCOMPARE(kept.value(QStringLiteral("balance_due_amount")).toString(),
                 kept.value(QStringLiteral("total_amount")).toString());
        // Handed on to returnEdited, which looks for this credit note's card on the dashboard and
        // refuses to start without it.
        m_returnOrder = kept.value(QStringLiteral("order_id")).toString();
        const QJsonArray items = kept.value(QStringLiteral("bill_items")).toArray();
        QCOMPARE(items.size(), 1);
        QVERIFY(items.first()
                    .toObject()
                    .value(QStringLiteral("product_name"))
                    .toString()
                    .startsWith(QLatin1String("Basmati")));
        // What came back is in stock again.
        const QJsonObject back = items.first().toObject();
        QCOMPARE(back.value(QStringLiteral("stock_id")).toInteger(), m_riceId);
        m_riceReturned = baseQtyOf(back, m_stockAtStart.value(m_riceId));
        QCOMPARE(m_riceReturned, m_riceSold);
        // Sold and returned are equal here, so the rice is back at its starting figure: 50 - 2 + 2
        // = 50. returnEdited uses the same sum with a smaller return.
        QCOMPARE(onHandOf(stockRows().value(m_riceId)),
                 onHandOf(m_stockAtStart.value(m_riceId)) - m_riceSold + m_riceReturned);
        QVERIFY(shown<BillInvoiceScreen>(QStringLiteral("BillInvoiceScreen"), 15000));
        QVERIFY(shot(QStringLiteral("return-saved")));
        // Rounded because riceOnScreen compares exactly and the card's figure is expected to be
        // whole. The server's figure is the one the screen has to match.
        const double returned = std::round(onHandOf(stockRows().value(m_riceId)));
        QCOMPARE(riceOnScreen(QStringLiteral("stock-returned"), returned), returned);
    }

    // The credit note edited from the dashboard's recent bills, the rice down by one: the
    // server keeps the one credit note with its line changed, and the stock follows.
    void returnEdited() {
        QVERIFY(!m_returnOrder.isEmpty());
        QVERIFY(m_app.backToDashboard());
        QPointer<QWidget> line;
        // The same route as for the sale, with the other editor type: the card is found by order
        // id and its edit badge clicked.
        QPointer<SaleReturnCreateBill> editor = openEditor<SaleReturnCreateBill>(m_returnOrder);
        QVERIFY(editor);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QWidget *row : editor->findChildren<QWidget *>(QStringLiteral("returnLine"))) {
                    auto *name = row->findChild<QLabel *>(QStringLiteral("lineName"));
                    if (name != nullptr && name->text().startsWith(u"Basmati")) {
                        line = row;
                    }
                }
                return line != nullptr;
            }(),
            15000);
        auto *qty = line->findChild<QLabel *>(QStringLiteral("lineQty"));
        QVERIFY(qty);
        // The quantity is a label here, compared as text. QString::number writes a whole double
        // without decimals, so 2.0 matches "2".
        QCOMPARE(qty->text(), QString::number(m_riceReturned));
        // The saved return keeps its refund left due.
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("refundMethod"))->text(),
                 QStringLiteral("Due"));
        QVERIFY(click(line->findChild<QWidget *>(QStringLiteral("lineMinus"))));
        QTRY_COMPARE(qty->text(), QString::number(m_riceReturned - 1));
        QVERIFY(m_app.shot(QStringLiteral("return-edit-down")));
        QVERIFY(click(editor->findChild<QWidget *>(QStringLiteral("saveCreditNote"))));
        // Lowered before the wait below, whose expected figure uses it. With 50 at the start, 2
        // sold and 1 returned, the stock must settle at 49.
        m_riceReturned -= 1;
        QTRY_COMPARE_WITH_TIMEOUT(
            onHandOf(stockRows().value(m_riceId)),
            onHandOf(m_stockAtStart.value(m_riceId)) - m_riceSold + m_riceReturned, 15000);
        // One credit note against the sale, its line changed.
        QJsonArray against;
        // The newest return alone could not show whether a second credit note had been made. All
        // returns are listed, up to 500, and those that refer to the sale are counted: an edit
        // saved as a new note would give two.
        for (const QJsonValue &bill :
             serverGet(QStringLiteral("bills?business_id=42&bill_type=2&page=1&limit=500"))
                 .value(QStringLiteral("data"))
                 .toObject()
                 .value(QStringLiteral("bills"))
                 .toArray()) {
            if (bill.toObject().value(QStringLiteral("ref_bill_id")).toInteger() == m_saleId) {
                against.append(bill);
            }
        }
        QCOMPARE(against.size(), 1);
        QCOMPARE(against.first().toObject().value(QStringLiteral("order_id")).toString(),
                 m_returnOrder);
        const QJsonObject kept = newestBill(QStringLiteral("2"));
        QCOMPARE(kept.value(QStringLiteral("order_id")).toString(), m_returnOrder);
        const QJsonArray items = kept.value(QStringLiteral("bill_items")).toArray();
        QCOMPARE(items.size(), 1);
        QCOMPARE(baseQtyOf(items.first().toObject(), m_stockAtStart.value(m_riceId)),
                 m_riceReturned);
        QVERIFY(shown<BillInvoiceScreen>(QStringLiteral("BillInvoiceScreen"), 15000));
        QVERIFY(m_app.shot(QStringLiteral("return-edited")));
        const double edited = std::round(onHandOf(stockRows().value(m_riceId)));
        QCOMPARE(riceOnScreen(QStringLiteral("stock-return-edited"), edited), edited);
    }

    // A product added from the More menu, then found in the product list.
    void addProduct() {
        // The form is filled with just a name and a price before saving.
        QVERIFY(openFromMore(QStringLiteral("Add product"), QStringLiteral("ServiceAdd")));
        QVERIFY(typeInto(QStringLiteral("nameField"), QStringLiteral("Demo Jaggery Cubes")));
        QVERIFY(typeInto(QStringLiteral("levelPrice"), QStringLiteral("85")));
        QVERIFY(shot(QStringLiteral("product-form")));
        QVERIFY(clickNamed(QStringLiteral("InvoiceButtonThemeArrow")));
        // The form closing is taken as the end of the save; asking the server earlier could miss
        // the new product.
        QVERIFY(QTest::qWaitFor([] { return visibleNamed(QStringLiteral("ServiceAdd")).isEmpty(); },
                                15000));
        const QJsonArray found =
            serverGet(QStringLiteral(
                          "product/stock/list?shop_id=42&page=1&limit=50&search=jaggery%20cubes"))
                .value(QStringLiteral("data"))
                .toObject()
                .value(QStringLiteral("data"))
                .toArray();
        // Exactly one, so the name must not be in the demo stock already, and a save carried out
        // twice would fail.
        QCOMPARE(found.size(), 1);
        // The stock list, opened from the dashboard, shows it.
        QVERIFY(clickNamed(QStringLiteral("CustomAppBarBack")));
        QVERIFY(clickNamed(QStringLiteral("QuickAction:stockin")));
        auto *list = shown<InvoiceProductList>(QStringLiteral("InvoiceProductList"));
        QVERIFY(list);
        QLineEdit *search = list->searchField();
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("Jaggery"));
        QVERIFY(QTest::qWaitFor(
            [list] {
                const QList<StockRow> &items = list->shownItems();
                // Waits for the list to narrow to this single row, which shows that the search was
                // applied and not merely that the product is somewhere in the list.
                return items.size() == 1 &&
                       items.first()->product_name == QStringLiteral("Demo Jaggery Cubes");
            },
            10000));
        QVERIFY(shot(QStringLiteral("product-list")));
    }

    // A switch changed on the settings page, still so when the page opens again.
    void switchIsKept() {
        QVERIFY(openFromMore(QStringLiteral("General settings"), QStringLiteral("CommonSetting")));
        // Without this the check for "off" could pass on a switch that has not yet received its
        // stored value.
        QVERIFY(switchesLoaded());
        // "Automatic printing", off in the demo business.
        QPointer<CustomToggleSwitch> autoPrint =
            shown<CustomToggleSwitch>(QStringLiteral("Switch:3"));
        QVERIFY(autoPrint);
        // A click reverses the switch, so it has to start off for the click to turn it on.
        QVERIFY(!autoPrint->currentValue());
        QVERIFY(click(autoPrint));
        QTRY_VERIFY_WITH_TIMEOUT(autoPrint->currentValue(), 3000);
        QVERIFY(shot(QStringLiteral("switches")));
        QVERIFY(clickNamed(QStringLiteral("SaveSetting")));
        // Asks the server for the stored switches. The entry with permission id 3 belongs to
        // "Switch:3", and status 1 means on; an entry that is not there counts as off, so the wait
        // goes on.
        const auto kept = [] {
            const QJsonArray switches = serverGet(QStringLiteral("pos_settings?business_id=42"))
                                            .value(QStringLiteral("data"))
                                            .toArray();
            for (const QJsonValue &entry : switches) {
                if (entry.toObject().value(QStringLiteral("permission_id")).toInt() == 3) {
                    return entry.toObject().value(QStringLiteral("status")).toInt() == 1;
                }
            }
            return false;
        };
        QVERIFY(QTest::qWaitFor(kept, 10000));

        // Opened again from the menu, the page reads the switch as it was left.
        QVERIFY(QTest::qWaitFor(
            [] { return visibleNamed(QStringLiteral("CommonSetting")).isEmpty(); }, 5000));
        QVERIFY(openFromMore(QStringLiteral("General settings"), QStringLiteral("CommonSetting")));
        QWidget *page = shown(QStringLiteral("CommonSetting"));
        QVERIFY(page);
        QVERIFY(switchesLoaded());
        // Looked up within the page just opened, so its value comes from the newly loaded settings
        // and not from the click above.
        auto *again = page->findChild<CustomToggleSwitch *>(QStringLiteral("Switch:3"));
        QVERIFY(again);
        QTRY_VERIFY_WITH_TIMEOUT(again->currentValue(), 5000);
        QVERIFY(shot(QStringLiteral("switches-again")));
    }
};

// Supplies main with a QApplication and runs the slots. The moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(NewcomerRoadTest)
#include "test_newcomer_road.moc"
