/*
 * Drives the purchase and sale bill editors through real key presses and mouse clicks, and checks
 * both the shared cart and the requests sent. Each test pushes an editor on the panel stack, opens
 * the item list from it and adds items by code or by clicking a row; a new batch or serial goes
 * through an entry page that the window's navigator shows above the pane. The editor, list and
 * entry pages work on the one business provider, so a test reads results from its cart rows. The
 * cart is reloaded before each test, and scripted replies and recorded saves are looked up by the
 * run's token.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>
#include <QVBoxLayout>
#include <QtTest>

#include "billing/BillingScreens.h"
#include "billing/InvoiceCreateBill.h"
#include "billing/PurchaseInvoiceCreateBill.h"
#include "billing/PurchaseItemsCard.h"
#include "boot/AppScreens.h"
#include "boot/BillEntryWiring.h"
#include "catalogue/itemlist/widgets/InvoiceProductList.h"
#include "catalogue/itemlist/widgets/ItemBatchNo.h"
#include "catalogue/productform/AddBatchPage.h"
#include "catalogue/productform/AddserialNO.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "dashboard/PanelPaneTestSupport.h"
#include "shared/BillCartTestSupport.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/NoticeHost.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"

using itemlist::CardHit;
using nlohmann::ordered_json;

namespace {

// The cart rows with codes: tea by barcode 8901001 and SKU T-1; rice by batch, its stored
// batches complete (made, received, priced; the first bought at 92), barcode 8903003; the
// phone with two stored serials, barcode 8906006.
ordered_json entryRows() {
    ordered_json rows = carttest::cartRows();
    rows[0]["barcode"] = "8901001";
    rows[0]["sku"] = "T-1";
    rows[2]["barcode"] = "8903003";
    // Every stored batch gets two priced units: unit 1 at the batch's own sale price and unit 3 at
    // 320. The batch entry page therefore shows two price fields for each card, which the field
    // numbers in aPurchaseBringsANewBatch rely on.
    for (ordered_json &batch : rows[2]["batches"]) {
        batch["mfg_date"] = "2025-01-05";
        batch["qty_received"] = 10;
        batch["unit_pricing"] = {{{"unit_id", 1}, {"sale_price", batch["sale_price"]}},
                                 {{"unit_id", 3}, {"sale_price", 320}}};
    }
    // Only the first batch has a purchase price, so the picker test covers both cases: a batch's
    // own cost, and the fallback to the unit's cost.
    rows[2]["batches"][0]["unit_pricing"][0]["purchase_price"] = 92;
    rows[5]["barcode"] = "8906006";
    return rows;
}

}  // namespace

// The bill editors' item entry as a counter uses it: a code typed (or typed by a USB
// scanner) into the item list's search and ended by Enter adds the item by the editor's
// scan rule; a purchase brings a batch the stock does not hold yet through the batch entry
// page, and new serial numbers through the serial entry page, and saves them.
class BillItemEntryTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Ties scripted replies and recorded requests to this run; the test support calls that script,
    // reset or read them take it.
    QString m_token;
    std::unique_ptr<Navigator> m_nav;
    // Filled in by paneWindow when it builds the root page. Cleanup compares route contents with
    // it to know when only the root is left.
    QWidget *m_pane = nullptr;

    // The state that the pages and the tests share: cart rows, batch and serial entry rows, the
    // chosen business and party. Tests set it up and check it directly.
    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }
    QString snackBar() const { return NoticeHost::forWindow(m_nav.get())->currentSnackBarText(); }

    // Nothing else in this window draws the panel stack, so this has to run after each change of
    // the stack for the top page to become visible.
    void showTopPage() { dashboardtest::showTopPanelPage(m_pane); }
    // Looks in the panel stack, where the editors and the item list live. Pages opened above the
    // pane are found with topPage instead.
    template <class Screen>
    Screen *topScreen() {
        return dashboardtest::topPanelScreen<Screen>();
    }

    // Looks at the window's top route, where the batch and serial entry pages open. Gives null
    // when the content is of another class, so it can be polled until the page appears.
    template <class Page>
    Page *topPage() {
        NavRoute *route = m_nav->topRoute();
        return route ? qobject_cast<Page *>(route->content()) : nullptr;
    }

    // Returns the editor only once its start-up is done, and null when the registry makes another
    // class or start-up takes more than 8 seconds. Callers have to check the result before using
    // it.
    PurchaseInvoiceCreateBill *openPurchase() {
        QWidget *made = ScreenRegistry::make(ScreenKey::PurchaseInvoiceCreateBill{}, "test");
        auto *editor = qobject_cast<PurchaseInvoiceCreateBill *>(made);
        if (editor == nullptr) {
            return nullptr;
        }
        // The push comes before the wait, so the editor is already on the panel stack while its
        // start-up is awaited.
        panel()->push(QStringLiteral("PurchaseInvoiceCreateBill"), editor);
        return QTest::qWaitFor([editor] { return editor->startupDone(); }, 8000) ? editor : nullptr;
    }

    InvoiceProductList *waitForList() {
        InvoiceProductList *list = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                // Looked up again at each poll, because the list may not be on top yet at the
                // first one. Visible is not enough: clicks and codes need a loaded layout and at
                // least one row.
                list = topScreen<InvoiceProductList>();
                return list && list->isVisible() && list->layoutLoaded() &&
                       !list->shownItems().isEmpty();
            },
            5000);
        // On a timeout the pointer may already be set to a list that is not ready, so the result
        // of the wait decides, not the pointer.
        return shown ? list : nullptr;
    }

    InvoiceProductList *openPurchaseList(PurchaseInvoiceCreateBill *editor) {
        auto *add = editor->itemsCard()->findChild<QPushButton *>(QStringLiteral("addItem"));
        if (add == nullptr) {
            return nullptr;
        }
        QTest::mouseClick(add, Qt::LeftButton);
        return waitForList();
    }

    // A code typed into the search as a USB scanner types it: the keys, then Enter.
    void typeCode(InvoiceProductList *list, const QString &code) {
        // The field is emptied first because a refused code stays in it; without that the next
        // code could be joined to the old one.
        QLineEdit *search = list->searchField();
        search->setFocus();
        search->clear();
        QTest::keyClicks(search, code);
        QTest::keyClick(search, Qt::Key_Return);
    }

    // Replaces the text of the index-th field of that name, counted over all cards under root. It
    // has to return void, since QVERIFY2 leaves the function with a plain return; a failure ends
    // this helper, not the calling test.
    static void typeInto(QWidget *root, const QString &name, int index, const QString &text) {
        const QList<FormTextField *> fields = root->findChildren<FormTextField *>(name);
        QVERIFY2(index < fields.size(), qPrintable(name));
        FormTextField *field = fields.at(index);
        field->editor()->setFocus();
        // Selecting all and pressing Backspace removes a value the field already holds, so the
        // typed text replaces it and the field sees real key events.
        field->editor()->selectAll();
        QTest::keyClick(field->editor(), Qt::Key_Backspace);
        QTest::keyClicks(field->editor(), text);
    }

    // Clicks the centre of one part of a row, such as its add button. The row is found by stock
    // id, so a test does not depend on the order in which the list shows its items.
    void clickAt(InvoiceProductList *list, qint64 stockId, CardHit part) {
        const QList<StockRow> &shown = list->shownItems();
        int row = -1;
        for (int i = 0; i < shown.size(); ++i) {
            if (shown.at(i)->stock_id == stockId) {
                row = i;
            }
        }
        const QRect rect = list->partRect(row, part);
        QVERIFY2(!rect.isNull(), "part not shown");
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The pointer goes into the row's own batches, so it holds only until that list changes.
    // Polling code calls this again each time instead of keeping an earlier result.
    static const Batch *batchOf(const StockRow &row, qint64 id) {
        for (const Batch &batch : row->batches) {
            if (batch.batch_id == id) {
                return &batch;
            }
        }
        return nullptr;
    }

    // Sets the party straight on the provider, so the save tests need not go through a party
    // picker.
    void chooseSupplier() {
        PartyListDatum supplier;
        supplier.id = 301;
        supplier.party_name = QStringLiteral("Mehta Traders");
        business()->setSelectedParty(supplier);
    }

    ordered_json lastSavedProducts() {
        const ordered_json saves = carttest::savesSeen(m_token);
        // With no save recorded the result is an empty array, so a size check fails cleanly where
        // back() on an empty list would be undefined.
        return saves.empty() ? ordered_json::array() : carttest::productsOf(saves.back());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The preferences live in a temporary directory, so the token and list settings written
        // below do not touch a user's own file.
        PrefStore::init(m_dir.filePath("preferences.json"));
        m_token = QStringLiteral("bill-entry-") + QUuid::createUuid().toString(QUuid::Id128);
        PrefUtils::setToken(m_token);
        PrefUtils::setIsGridView(false);
        registerAppScreens();
        installBillEntryWiring();
        MybusinessDatum shop;
        shop.id = 1501;
        shop.business_id = 42;
        business()->setSelectedBusiness(shop);

        m_nav = dashboardtest::paneWindow(&m_pane);
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        // Connected once the pane exists, since showTopPage draws into it, and before the first
        // test pushes a page.
        connect(panel(), &PanelNavigationProvider::changed, this, [this] { showTopPage(); });
    }

    void init() {
        // Runs before each test. Fresh scripts, an empty save record and a reloaded cart let every
        // test count quantities from the start and take the saves it sees as its own.
        cataloguetest::reset(m_token);
        carttest::resetSaves(m_token);
        QVERIFY(carttest::loadCart(*business(), m_token, entryRows()));
    }

    void cleanup() {
        // Closes whatever a test left above the pane, also after a failed check. Each round waits
        // for the route count to drop before looking at the top again; if it does not drop,
        // QTRY_VERIFY returns and the loop cannot run forever.
        while (m_nav->topRoute() && m_nav->topRoute()->content() != m_pane) {
            const int routes = m_nav->count();
            m_nav->topRoute()->close();
            QTRY_VERIFY(m_nav->count() < routes);
        }
        // The panel stack is separate from the window's routes, so closing those does not empty
        // it.
        panel()->reset();
    }

    void cleanupTestCase() { m_nav.reset(); }

    // Purchase: the code and Enter add one tea and clear the field for the next code; the
    // purchase matches codes exactly, so "t-1" names nothing, says so and stays selected.
    void aCodeEndedByEnterAddsTheItemOnAPurchase() {
        PurchaseInvoiceCreateBill *editor = openPurchase();
        QVERIFY(editor);
        InvoiceProductList *list = openPurchaseList(editor);
        QVERIFY(list);
        typeCode(list, QStringLiteral("8901001"));
        QTRY_COMPARE(carttest::cartRow(*business(), 101)->qtyController, QStringLiteral("1"));
        QCOMPARE(snackBar(), QStringLiteral("Tea added successfully"));
        QCOMPARE(list->searchField()->text(), QString());
        typeCode(list, QStringLiteral("8901001"));
        // The same code again raises the quantity of the one line from 1 to 2.
        QTRY_COMPARE(carttest::cartRow(*business(), 101)->qtyController, QStringLiteral("2"));

        typeCode(list, QStringLiteral("t-1"));
        // The notice is awaited before the quantity is compared. The quantity should stay at 2, so
        // checking it first would pass even before the code had been handled.
        QTRY_COMPARE(snackBar(), QStringLiteral("No item with this code"));
        QCOMPARE(carttest::cartRow(*business(), 101)->qtyController, QStringLiteral("2"));
        QCOMPARE(list->searchField()->selectedText(), QStringLiteral("t-1"));
    }

    // Sale (narrow, the editor's "+" opens the list): its rule reads "t-1" as the SKU T-1.
    void aCodeEndedByEnterAddsTheItemOnASale() {
        // The width is set before the editor is made, so the editor starts out in its narrow form.
        m_nav->resize(420, 900);
        QWidget *made = ScreenRegistry::make(ScreenKey::InvoiceCreateBill{}, "test");
        auto *editor = qobject_cast<InvoiceCreateBill *>(made);
        QVERIFY(editor);
        // The spy is attached before the push so that it is listening when start-up begins. Its
        // wait counts only a signal that arrives during the wait.
        QSignalSpy started(editor, &InvoiceCreateBill::startupFinished);
        panel()->push(QStringLiteral("InvoiceCreateBill"), editor);
        QVERIFY(started.wait(8000));
        auto *add = editor->findChild<QPushButton *>(QStringLiteral("addItems"));
        QTRY_VERIFY(add && add->isVisible());
        QTest::mouseClick(add, Qt::LeftButton);
        InvoiceProductList *list = waitForList();
        QVERIFY(list);
        typeCode(list, QStringLiteral("t-1"));
        QTRY_COMPARE(carttest::cartRow(*business(), 101)->qtyController, QStringLiteral("1"));
        QCOMPARE(snackBar(), QStringLiteral("Tea added successfully"));
        typeCode(list, QStringLiteral("999000"));
        QTRY_COMPARE(snackBar(), QStringLiteral("No item with this code"));
        // The tests share one window, so the next one gets back the width that paneWindow gave it.
        m_nav->resize(1000, 900);
    }

    // The purchase's batch picker shows what the line will cost (92 bought, else the unit's
    // 90), not the sale prices 110 and 125; its "+ New Batch" brings a batch the stock does
    // not hold: the batch entry page saves its number, dates, quantity, cost and price on
    // the item, the line takes what was received at its cost, and the bill saves it.
    void aPurchaseBringsANewBatch() {
        PurchaseInvoiceCreateBill *editor = openPurchase();
        QVERIFY(editor);
        InvoiceProductList *list = openPurchaseList(editor);
        QVERIFY(list);
        clickAt(list, 103, CardHit::Add);
        ItemBatchNo *picker = nullptr;
        // The assignment sits inside the polled expression, so the search is repeated until the
        // picker exists.
        QTRY_VERIFY((picker = m_nav->findChild<ItemBatchNo *>()) != nullptr);
        QStringList prices;
        // Keeps only labels that read as a price for a unit, such as "₹90.00/ pc", and passes over
        // the picker's other texts.
        for (QLabel *label : picker->findChildren<QLabel *>()) {
            if (label->text().startsWith(QStringLiteral("\u20B9")) &&
                label->text().contains(QStringLiteral("/ "))) {
                prices << label->text();
            }
        }
        prices.sort();
        QCOMPARE(prices, (QStringList{"\u20B990.00/ pc", "\u20B990.00/ pc", "\u20B992.00/ pc"}));

        // The row is taken before the save and read after it, so the checks below also require the
        // new batch to reach this same row object, not a replacement.
        const StockRow rice = carttest::cartRow(*business(), 103);
        // The reply lists the three stored batches and the new one. Id 1099 occurs only here, so
        // finding it on the row later proves that the reply was taken over.
        ordered_json savedBatches = entryRows()[2]["batches"];
        savedBatches.push_back({{"batch_id", 1099},
                                {"batch_number", "B-77"},
                                {"mfg_date", "2026-12-05"},
                                {"qty_received", 40},
                                {"qty_remaining", 40},
                                {"received_unit_id", 1},
                                {"unit_pricing",
                                 {{{"unit_id", 1}, {"sale_price", 15.0}, {"purchase_price", 10.0}},
                                  {{"unit_id", 3}, {"sale_price", 320.0}}}}});
        // Scripted before the page is opened, so that the answer is ready when the batches are
        // saved.
        QVERIFY(cataloguetest::scriptBody(m_token, QStringLiteral("stock_meta"),
                                          {{"status", true},
                                           {"message", "Batches saved"},
                                           {"data", {{"stock", {{"batches", savedBatches}}}}}}));

        auto *newBatch = picker->findChild<QPushButton *>(QStringLiteral("newBatch"));
        QVERIFY(newBatch);
        QTest::mouseClick(newBatch, Qt::LeftButton);
        QTRY_VERIFY(topPage<AddBatchPage>() && topPage<AddBatchPage>()->isReady());
        AddBatchPage *page = topPage<AddBatchPage>();
        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("addBatchManually")),
                          Qt::LeftButton);
        // Three stored batches and one new make four. The cards are awaited as well as the
        // entries, because typeInto counts widgets and would find too few fields before the fourth
        // card is built.
        QTRY_COMPARE(business()->batches().size(), qsizetype(4));
        QTRY_COMPARE(page->findChildren<QWidget *>(QStringLiteral("batchCard")).size(), 4);
        // The new card is the last, number 3 from zero. Number and quantity occur once on a card,
        // but prices once for each of the two units: 3 x 2 = 6 is its first unit and 7 its second.
        typeInto(page, QStringLiteral("batchNumber"), 3, QStringLiteral("B-77"));
        typeInto(page, QStringLiteral("qtyReceived"), 3, QStringLiteral("40"));
        typeInto(page, QStringLiteral("batchSalePrice"), 6, QStringLiteral("15"));
        typeInto(page, QStringLiteral("batchPurchasePrice"), 6, QStringLiteral("10"));
        typeInto(page, QStringLiteral("batchSalePrice"), 7, QStringLiteral("400"));
        // The day comes from the date picker, which is not what this test looks at.
        business()->editBatch(3,
                              [](BatchEntry &row) { row.mfgDate = QStringLiteral("05-12-2026"); });
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("addBatches")),
                          Qt::LeftButton);
        // Waits for the chosen quantity too, not just for the batch, because the checks below
        // dereference it.
        QTRY_VERIFY_WITH_TIMEOUT(batchOf(rice, 1099) && batchOf(rice, 1099)->selectedQty, 5000);

        const ordered_json sent = cataloguetest::seen(m_token, QStringLiteral("stock_meta")).back();
        // The request carries all four batches, with the new one last. Its day, set as 05-12-2026,
        // has to arrive as 2026-12-05.
        const ordered_json &entered = sent["body"]["batches"][3];
        QCOMPARE(entered.value("batch_number", ""), std::string("B-77"));
        QCOMPARE(entered.value("mfg_date", ""), std::string("2026-12-05"));
        QCOMPARE(entered.value("qty", 0), 40);
        QCOMPARE(entered["unit_pricing"][0].value("sale_price", 0.0), 15.0);
        QCOMPARE(entered["unit_pricing"][0].value("purchase_price", 0.0), 10.0);

        const Batch *taken = batchOf(rice, 1099);
        QCOMPARE(*taken->selectedQty, 40);
        QCOMPARE(taken->selectedUnitName, std::optional<QString>(QStringLiteral("pc")));
        // 10 is the cost typed, not the sale price of 15: a purchase line is valued at what is
        // paid.
        QVERIFY(taken->selectedPrice && *taken->selectedPrice == Decimal::fromWhole(10));
        QTRY_COMPARE(rice->qtyController, QStringLiteral("40"));
        QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("addToBill")),
                          Qt::LeftButton);
        // The picker has to be gone first, so that Escape reaches the list and leads back to the
        // editor.
        QTRY_VERIFY(!m_nav->findChild<ItemBatchNo *>());
        QTest::keyClick(list->view(), Qt::Key_Escape);
        QTRY_COMPARE(topScreen<PurchaseInvoiceCreateBill>(), editor);
        QTRY_COMPARE(editor->itemsCard()->rows().size(), 1);

        chooseSupplier();
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("savePurchaseBill")),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!carttest::savesSeen(m_token).empty(), 5000);
        const ordered_json products = lastSavedProducts();
        QCOMPARE(int(products.size()), 1);
        const ordered_json &batch = products[0]["batch"][0];
        QCOMPARE(batch.value("batch_id", 0), 1099);
        QCOMPARE(batch.value("batch_number", ""), std::string("B-77"));
        QCOMPARE(batch.value("qty", 0), 40);
        // The saved price is again the cost of 10, which shows that the line kept it all the way
        // into the request.
        QCOMPARE(batch["price"], ordered_json(10.0));
    }

    // A serial line of a purchase takes new numbers on the serial entry page: they become
    // the line's serials and its quantity, a number the item already holds is refused, and
    // the bill saves the numbers typed. The product form's own rows are left as they were.
    void aPurchaseBringsNewSerials() {
        PurchaseInvoiceCreateBill *editor = openPurchase();
        QVERIFY(editor);
        InvoiceProductList *list = openPurchaseList(editor);
        QVERIFY(list);
        // Stands for a row the product form has open. The entry page works on the same serial
        // list, so this row shows whether the list is put back afterwards.
        business()->setImeiSerials({ImeiEntry{.key = QStringLiteral("form_0"),
                                              .id = std::nullopt,
                                              .error = std::nullopt,
                                              .number = QStringLiteral("FORM-1")}});
        typeCode(list, QStringLiteral("8906006"));
        QTRY_VERIFY(topPage<AddserialNO>());
        AddserialNO *page = topPage<AddserialNO>();
        for (const QString &number :
             {QStringLiteral("IMEI-900"), QStringLiteral("3566-1"), QStringLiteral("IMEI-901")}) {
            page->_addManually();
            // A line has to be built for each entry before typing. The index is the current count
            // less one, so it is the newest line whatever the page started with.
            QTRY_COMPARE(page->findChildren<QWidget *>(QStringLiteral("serialLine")).size(),
                         int(business()->imeiSerials().size()));
            typeInto(page, QStringLiteral("serialNumber"),
                     int(business()->imeiSerials().size()) - 1, number);
        }
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("serialDone")),
                          Qt::LeftButton);
        const StockRow phone = carttest::cartRow(*business(), 106);
        // Three numbers were typed and 3566-1 is already in stock, so 3 - 1 = 2 become the
        // quantity.
        QTRY_COMPARE(phone->qtyController, QStringLiteral("2"));
        QCOMPARE(snackBar(), QStringLiteral("Already in stock: 3566-1"));
        // The list is back to the single form row, with none of the typed numbers left in it.
        QCOMPARE(business()->imeiSerials().size(), qsizetype(1));
        QCOMPARE(business()->imeiSerials().first().number, QStringLiteral("FORM-1"));

        QTest::keyClick(list->view(), Qt::Key_Escape);
        QTRY_COMPARE(topScreen<PurchaseInvoiceCreateBill>(), editor);
        QTRY_COMPARE(editor->itemsCard()->rows().size(), 1);
        chooseSupplier();
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("savePurchaseBill")),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!carttest::savesSeen(m_token).empty(), 5000);
        const ordered_json products = lastSavedProducts();
        QCOMPARE(int(products.size()), 1);
        QStringList numbers;
        for (const ordered_json &serial : products[0]["imei_items"]) {
            numbers << QString::fromStdString(serial.value("imei_number", ""));
        }
        QCOMPARE(numbers, (QStringList{"IMEI-900", "IMEI-901"}));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included here, after
// the class, for the program to link.
QTEST_MAIN(BillItemEntryTest)
#include "test_bill_item_entry.moc"
