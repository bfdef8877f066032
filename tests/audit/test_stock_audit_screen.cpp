/*
 * Checks the stock audit screen and its settle sheet: the loads on opening, the figures shown, a
 * settlement from count to request, the refusals, paging and the log search. The provider in
 * m_state keeps stock rows and reasons between tests, so a test first puts it into the state it
 * needs, mostly through loadStock(). It then opens the screen in a new navigator window, acts on
 * the widgets and compares the requests recorded under kToken. Timers belong to the test through
 * m_timers, while answers from the server arrive in real time and are waited for. Checks that
 * something is not requested wait a short fixed time first.
 */
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "catalogue/audit/AuditRowsView.h"
#include "catalogue/audit/SettleSheet.h"
#include "catalogue/audit/StockAudit.h"
#include "components/TextEditingController.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/CatalogueTestSupport.h"
#include "shared/ManualTimers.h"
#include "shared/WidgetWaits.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NoticeHost.h"
#include "ui/ScreenNotices.h"

using nlohmann::ordered_json;

namespace {

// Stored as the login token and given to the server helpers, which keep scripts and recorded
// requests under it.
const QString kToken = QStringLiteral("stock-audit-screen-test");

// Waits until the widget has settled, then writes its picture into the working directory. A failed
// QVERIFY here leaves this helper but not the calling test, which runs on as a failed one.
void savePicture(QWidget *widget, const QString &name) {
    QVERIFY(widgetwaits::settled(widget));
    const QString path = QDir::current().absoluteFilePath(name);
    widget->grab().save(path);
    qInfo().noquote() << "picture" << path;
}

// 11 rice by SKU, 12 soap by barcode only, 13 a service, 14 stock not managed, 15 tea
// with a variant and a fractional count.
ordered_json auditRows() {
    // Each row starts from the shared stock row and changes what its case needs. The quantities
    // are texts written in different ways, "50", "8.000" and "2.5", so that the shown forms can be
    // checked against them.
    ordered_json rice = cataloguetest::stockRow(11, QStringLiteral("50"));
    rice["product_name"] = "Basmati Rice";
    rice["sku"] = "RICE-5";
    rice["unit_type"] = "kg";
    ordered_json soap = cataloguetest::stockRow(12, QStringLiteral("8.000"));
    soap["product_name"] = "Soap";
    // A JSON number and not a text; the screen must still show it as "890123".
    soap["barcode"] = 890123;
    ordered_json service = cataloguetest::stockRow(13);
    service["product_name"] = "Repair";
    // Type 2 is what makes this row a service, which the audit leaves out.
    service["product_type"] = 2;
    ordered_json unmanaged = cataloguetest::stockRow(14);
    unmanaged["product_name"] = "Loose Sugar";
    // With the value 2 the row's stock is not managed, so the audit leaves it out too.
    unmanaged["is_inventory_manage"] = 2;
    ordered_json tea = cataloguetest::stockRow(15, QStringLiteral("2.5"));
    tea["product_name"] = "Tea";
    tea["variant_name"] = "Green";
    return ordered_json::array({rice, soap, service, unmanaged, tea});
}

// A row without a stock id appears as -1 instead of being dropped, so a comparison of ids notices
// it.
QList<qint64> idsOf(const QList<StockRow> &rows) {
    QList<qint64> ids;
    for (const StockRow &row : rows) {
        ids << row->stock_id.value_or(-1);
    }
    return ids;
}

}  // namespace

// The stock audit screen and its settle sheet against the test server's catalogue route.
class StockAuditScreenTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the screen and the sheet; resetting it closes both.
    std::unique_ptr<Navigator> m_navigator;
    // Borrowed from the application container. Its rows and reasons outlive the window, which the
    // second opening in the first screen test relies on.
    AddBusinesProvider *m_state = nullptr;
    // Handed to the screens that openAudit() makes. The pause of the log search passes when a test
    // calls advance(), not with real time.
    ManualTimers m_timers;

    // Fills the provider with the given rows before a screen opens. True needs both an ended load
    // and a successful one. The request stays in the server's records, so a test that counts
    // "stock_list" must include it or reset the records afterwards.
    bool loadStock(const ordered_json &rows) {
        if (!cataloguetest::scriptBody(kToken, QStringLiteral("stock_list"),
                                       cataloguetest::stockPage(rows))) {
            return false;
        }
        commontest::Outcome<bool> loaded;
        m_state->getStock_list(false, QStringLiteral("1"), QStringLiteral("42"), nullptr,
                               loaded.completion());
        return loaded.wait() && loaded.value == true;
    }

    // Relies on pushPage() running the builder before it returns. The navigator's page is the
    // parent, so the pointer is good until m_navigator is reset.
    StockAudit *openAudit() {
        StockAudit *audit = nullptr;
        m_navigator->pushPage(QStringLiteral("StockAudit"), [&](QWidget *parent) {
            audit = new StockAudit(parent, &m_timers);
            return audit;
        });
        return audit;
    }

    // Waits up to ten seconds for a sheet and gives null when none comes, so callers check the
    // result before using it. A sheet found is returned after its entrance, when its buttons are
    // in their final place for clicks.
    SettleSheet *openedSheet() {
        SettleSheet *sheet = nullptr;
        if (QTest::qWaitFor(
                [&] { return (sheet = m_navigator->findChild<SettleSheet *>()) != nullptr; },
                10000)) {
            // Past its entrance.
            (void)widgetwaits::settled(sheet);
        }
        return sheet;
    }

    int seenCount(const char *route) {
        return int(cataloguetest::seen(kToken, QString::fromLatin1(route)).size());
    }

    // The query of the latest request on the route, or an empty text when there was none. An empty
    // text also passes a check that something is not contained, so such checks follow one on the
    // number of requests.
    QString lastQuery(const char *route) {
        const ordered_json requests = cataloguetest::seen(kToken, QString::fromLatin1(route));
        return requests.empty() ? QString() : cataloguetest::queryOf(requests.back());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        // The sheet's messages are read as snack bars later, so the presenter has to be in place
        // before a test opens one.
        installNoticePresenter();
        m_state = appContainer().read(addBusinesProvider);
        MybusinessDatum business;
        business.id = 7;
        business.business_id = 42;
        commontest::Done selected;
        m_state->setSelectedBusiness(business, selected.completion());
        QVERIFY(selected.wait());
    }

    // Starts with empty server records and a new, wide window; the test of the narrow layout
    // resizes it itself. A test that closes its window halfway calls this again to go on.
    void init() {
        cataloguetest::reset(kToken);
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(720, 900);
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }

    // The window goes first, then the queued work it leaves behind runs, so that it does not reach
    // the next test.
    void cleanup() {
        m_navigator.reset();
        widgetwaits::runQueued();
    }

    // Whole quantities lose their zeros and others get exactly two decimals. The row "0.125" fixes
    // the rounding of a half: away from zero gives 0.13, while rounding to the even digit would
    // give 0.12.
    void quantityTexts_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << "5"
                               << "5";
        QTest::newRow("whole with zeros") << "5.000"
                                          << "5";
        QTest::newRow("one decimal") << "5.5"
                                     << "5.50";
        QTest::newRow("cut to two") << "0.333"
                                    << "0.33";
        QTest::newRow("half away from zero") << "0.125"
                                             << "0.13";
        QTest::newRow("negative whole") << "-2"
                                        << "-2";
        QTest::newRow("negative fraction") << "-2.25"
                                           << "-2.25";
    }
    void quantityTexts() {
        QFETCH(QString, value);
        QFETCH(QString, text);
        // parse() is dereferenced without a check, so a value in the table has to be a readable
        // decimal.
        QCOMPARE(StockAudit::_fmtQty(*Decimal::parse(value)), text);
    }

    // The filter keeps the longest fitting start of the text and drops the rest from the first
    // character that does not fit. So "1a2" gives "1" and not "12", and a leading minus leaves
    // nothing. A third decimal is cut off and not rounded: "12.345" gives 12.34.
    void actualFieldKeepsTwoDecimals_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("three decimals") << "12.345"
                                        << "12.34";
        QTest::newRow("letter inside") << "1a2"
                                       << "1";
        QTest::newRow("second point") << "1.2.3"
                                      << "1.2";
        QTest::newRow("point first") << ".5"
                                     << ".5";
        QTest::newRow("minus") << "-3"
                               << "";
        // U+0663 is the Arabic-Indic digit three. Unicode counts it as a digit, so a general digit
        // test would let it through; the field takes the ASCII digits alone.
        QTest::newRow("non-ASCII digit") << QStringLiteral("1\u0663") << "1";
    }
    void actualFieldKeepsTwoDecimals() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(SettleSheet::filterActual(typed), kept);
    }

    // The log's difference: as sent, else actual minus system; "+" only above 0.
    void logDifferences_data() {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("difference");  // "absent" for none
        QTest::addColumn<QString>("settled");
        // The difference as sent, "-2.000", is shown in the short form without its zeros.
        QTest::newRow("sent") << "50.000"
                              << "48.000"
                              << "-2.000"
                              << "-2 Settled";
        // With none sent, 3.5 - 2 = 1.5 is worked out, shown with two decimals and a plus.
        QTest::newRow("absent, surplus") << "2"
                                         << "3.5"
                                         << "absent"
                                         << "+1.50 Settled";
        // A difference that is no number counts as none: 1 - 4 = -3.
        QTest::newRow("unreadable, shortage") << "4"
                                              << "1"
                                              << "n/a"
                                              << "-3 Settled";
        // 7 - 7 = 0 gets no sign.
        QTest::newRow("equal") << "7"
                               << "7"
                               << "absent"
                               << "0 Settled";
    }
    void logDifferences() {
        QFETCH(QString, system);
        QFETCH(QString, actual);
        QFETCH(QString, difference);
        QFETCH(QString, settled);
        StockLogDatum row;
        row.system_qty = system;
        row.actual_qty = actual;
        // Leaves the field unset for "absent", which is a different case from a text that cannot
        // be read, such as "n/a".
        if (difference != QLatin1String("absent")) {
            row.difference_qty = difference;
        }
        QCOMPARE(AuditLogDelegate::settledText(row), settled);
    }

    // Opening with no rows asks for page 1 of the shop's stock with pos_type 1, the
    // summary, the first log page and the reasons; services and unmanaged rows are left
    // out. A second opening reuses the rows.
    void openingLoadsTheSummaryTheLogAndTheStock() {
        // Empties the rows an earlier test may have left, since the screen would reuse them and
        // ask for no stock. The reset then takes this load out of the records, so the counts below
        // are the screen's own.
        QVERIFY(loadStock(ordered_json::array()));
        cataloguetest::reset(kToken);
        QVERIFY(cataloguetest::scriptBody(kToken, QStringLiteral("stock_list"),
                                          cataloguetest::stockPage(auditRows())));
        StockAudit *audit = openAudit();
        QVERIFY(audit);
        // One summary request brings the three figures, so after waiting for the first the other
        // two can be compared at once.
        QTRY_COMPARE(audit->statText(0), QStringLiteral("140"));
        QCOMPARE(audit->statText(1), QStringLiteral("4"));
        QCOMPARE(audit->statText(2), QStringLiteral("9"));
        QTRY_COMPARE(audit->logTabText(), QStringLiteral("Audit Log (2)"));
        // Of the five rows sent, 13 and 14 are missing here: the service and the one without
        // managed stock.
        QTRY_COMPARE(idsOf(audit->shownProducts()), (QList<qint64>{11, 12, 15}));
        QCOMPARE(seenCount("stock_list"), 1);
        const QString stockQuery = lastQuery("stock_list");
        QVERIFY2(stockQuery.contains(QLatin1String("pos_type=1")) &&
                     stockQuery.contains(QLatin1String("page=1")) &&
                     stockQuery.contains(QLatin1String("shop_id=42")),
                 qPrintable(stockQuery));
        QCOMPARE(seenCount("audit_summary"), 1);
        QCOMPARE(seenCount("audit_logs"), 1);
        // An empty search must leave the parameter out altogether, not send it empty.
        QVERIFY(!lastQuery("audit_logs").contains(QLatin1String("search")));
        QTRY_VERIFY(seenCount("audit_reasons") >= 1);
        // The SKU is shown if there is one, else the barcode, else a dash: rows 11, 12 and 15 are
        // one case each.
        QCOMPARE(StockAudit::codeLine(*audit->shownProducts().at(0)), QStringLiteral("RICE-5"));
        QCOMPARE(StockAudit::codeLine(*audit->shownProducts().at(1)), QStringLiteral("890123"));
        QCOMPARE(StockAudit::codeLine(*audit->shownProducts().at(2)), QStringLiteral("-"));
        QCOMPARE(StockAudit::_productTitle(*audit->shownProducts().at(2)),
                 QStringLiteral("Tea Green"));
        savePicture(m_navigator.get(), QStringLiteral("stock_audit_products.png"));
        audit->_switchTab(1);
        // Tab 1 is the log. Its body being the list, and not a loading or empty state, shows that
        // the entries are in place.
        QTRY_COMPARE(audit->logBody(), static_cast<QWidget *>(audit->logList()));
        // The tab's fill moves over before the picture.
        savePicture(m_navigator.get(), QStringLiteral("stock_audit_log.png"));

        // Closes the window but leaves the provider's rows, then clears the records for the second
        // opening.
        m_navigator.reset();
        cataloguetest::reset(kToken);
        init();
        QVERIFY(openAudit());
        // The summary request shows that the new screen has begun its loads; without this wait a
        // count of 0 for the stock could just mean that it was too early.
        QTRY_COMPARE(seenCount("audit_summary"), 1);
        QTest::qWait(200);  // no stock list is to be asked: a bounded look
        QCOMPARE(seenCount("stock_list"), 0);
    }

    // Counting a row through its "Audit" button: the first reason comes chosen, the banner
    // follows the typed count, and a settlement shows the new portal stock at once.
    void settlingACountUpdatesTheOnHandFigure() {
        QVERIFY(loadStock(auditRows()));
        StockAudit *audit = openAudit();
        QVERIFY(audit);
        QTRY_COMPARE(audit->shownProducts().size(), 3);
        // The reasons have to be there before the sheet opens, because this test is about the
        // first one being chosen at once. Reasons that come later have a test of their own.
        QTRY_VERIFY(!m_state->auditReasons().isEmpty());
        // The button's place is known after the list is laid out; before that its rectangle could
        // be null.
        QVERIFY(widgetwaits::laidOut(audit->productList()));
        const QRect button = audit->auditButtonRect(0);
        QVERIFY(!button.isNull());
        // The button is a rectangle within the row and not a widget of its own, so the click goes
        // to the list's viewport at the rectangle's centre.
        QTest::mouseClick(audit->productList()->viewport(), Qt::LeftButton, {}, button.center());
        SettleSheet *sheet = openedSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->chosenProduct()->stock_id, 11);
        // The quantity comes with the row's unit; rows without one show the bare number.
        QCOMPARE(sheet->portalText(), QStringLiteral("50 kg"));
        QVERIFY(sheet->chosenReason());
        QCOMPARE(sheet->chosenReason()->id, 1);
        QVERIFY(sheet->bannerLeft().isEmpty());  // nothing typed yet

        // 52.5 counted against 50 in the portal is +2.50. A surplus has a plus sign and is worded
        // as extra items in the stock.
        sheet->actualController()->setText(QStringLiteral("52.5"));
        QCOMPARE(sheet->bannerLeft(),
                 QStringLiteral("Difference: +2.50 (2.50 additional items in the Stock)"));
        QCOMPARE(sheet->bannerRight(), QStringLiteral("Settle: +2.50"));
        sheet->actualController()->setText(QStringLiteral("50"));
        QCOMPARE(sheet->bannerLeft(), QStringLiteral("Difference: 0 (Stock Equal)"));
        QCOMPARE(sheet->bannerRight(), QStringLiteral("Settle: 0"));
        // 47 - 50 = -3. The sign stays in the difference and the settlement, while the wording
        // gives the bare 3 and names the portal as the side with more.
        sheet->actualController()->setText(QStringLiteral("47"));
        QCOMPARE(sheet->bannerLeft(),
                 QStringLiteral("Difference: -3 (3 additional items in the portal)"));
        QCOMPARE(sheet->bannerRight(), QStringLiteral("Settle: -3"));
        // The spaces around the note must be gone in the request below, which has "note=torn
        // bags".
        sheet->noteController()->setText(QStringLiteral("  torn bags "));
        savePicture(m_navigator.get(), QStringLiteral("stock_audit_settle_sheet.png"));

        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(seenCount("audit_settle"), 1);
        const QStringList parts = businesstest::partsOf(
            cataloguetest::seen(kToken, QStringLiteral("audit_settle")).back());
        // Compares the complete list of parts, so an extra field, a missing one or a different
        // order fails as well as a wrong value.
        QCOMPARE(parts, (QStringList{"shop_id=42", "stock_id=11", "actual_qty=47", "reason_id=1",
                                     "note=torn bags"}));
        // The sheet closes by itself once the settlement is accepted.
        QTRY_VERIFY(m_navigator->findChild<SettleSheet *>() == nullptr);
        QCOMPARE(audit->shownProducts().at(0)->qty_on_hand, QStringLiteral("47"));
        // The summary and the unfiltered log are asked for again (the log once more before
        // the count went out, so a lost answer can be settled from it).
        QTRY_COMPARE(seenCount("audit_summary"), 2);
        // One log request from the opening, one just before the count was sent and one after it
        // make 3; the summary has no middle request and reaches 2.
        QTRY_COMPARE(seenCount("audit_logs"), 3);
    }

    // Without a product, a count or a reason nothing is sent; a refused settlement keeps
    // the sheet open with what was typed.
    void theSheetChecksBeforeSending() {
        QVERIFY(loadStock(auditRows()));
        cataloguetest::Script none;
        none.body = {{"success", true},
                     {"data", {{"data", ordered_json::array()}, {"totalPages", 1}}}};
        // With 0 the script answers repeated requests too, so no later load of the reasons gets
        // the fixture's.
        none.times = 0;
        QVERIFY(cataloguetest::script(kToken, QStringLiteral("audit_reasons"), none));
        StockAudit *audit = openAudit();
        QVERIFY(audit);
        QTRY_VERIFY(seenCount("audit_reasons") >= 1);
        // The provider may still hold reasons from an earlier test. Once loading has ended the
        // empty answer has replaced them, and the sheet opens with none to choose.
        QTRY_VERIFY(!m_state->auditReasonsLoading());
        // This button opens the sheet for no particular row, unlike the one in a row, so the
        // portal stock below is a dash.
        QTest::mouseClick(audit->findChild<QPushButton *>(QStringLiteral("StockAuditSettleStock")),
                          Qt::LeftButton);
        SettleSheet *sheet = openedSheet();
        QVERIFY(sheet);
        NoticeHost *notices = NoticeHost::forWindow(m_navigator->window());
        QCOMPARE(sheet->portalText(), QStringLiteral("-"));
        QVERIFY(!sheet->chosenReason());

        // The sheet checks the product, then the count, then the reason, and reports the first one
        // missing. The test supplies them one at a time, so each click gets one step further.
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(notices->currentSnackBarText(), QStringLiteral("Please select a product"));
        sheet->chooseProduct(audit->shownProducts().at(1));
        QCOMPARE(sheet->portalText(), QStringLiteral("8"));
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(notices->currentSnackBarText(),
                     QStringLiteral("Please enter a valid actual stock"));
        // Equal to the portal's 8.000: a difference of zero is a valid count, and the sheet goes
        // on to ask for the reason.
        sheet->actualController()->setText(QStringLiteral("8"));
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(notices->currentSnackBarText(),
                     QStringLiteral("Please select an adjustment reason"));
        // Three clicks on submit so far, and none of them may have reached the server.
        QCOMPARE(seenCount("audit_settle"), 0);

        // Made by hand, since the server offers none in this test.
        StockAuditReasonDatum reason;
        reason.id = 2;
        reason.adjustment_reason = QStringLiteral("Counting error");
        sheet->chooseReason(reason);
        QVERIFY(cataloguetest::scriptBody(kToken, QStringLiteral("audit_settle"),
                                          {{"success", false}, {"message", "Stock is locked"}}));
        QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(notices->currentSnackBarText(), QStringLiteral("Stock is locked"));
        // The message may show before the submission has ended, so the end is waited for before
        // the sheet's state is compared.
        QTRY_VERIFY(!sheet->submitting());
        QCOMPARE(m_navigator->findChild<SettleSheet *>(), sheet);
        QCOMPARE(sheet->actualController()->text(), QStringLiteral("8"));
        QCOMPARE(sheet->chosenReason()->id, 2);
        // Still the text the server sent, "8.000": a refused settlement must not touch the row.
        QCOMPARE(audit->shownProducts().at(1)->qty_on_hand, QStringLiteral("8.000"));
    }

    // A sheet opened before the reasons arrive chooses the first one when they do.
    void reasonsArrivingLaterAreChosen() {
        QVERIFY(loadStock(auditRows()));
        QVERIFY(cataloguetest::scriptBody(
            kToken, QStringLiteral("audit_reasons"),
            {{"success", true}, {"data", {{"data", ordered_json::array()}, {"totalPages", 1}}}}));
        // Empties the reasons left in the provider by earlier tests. With any still there the
        // sheet would choose the first on opening, and the late arrival would not be tested.
        commontest::Outcome<bool> emptied;
        m_state->getAuditReasons(false, nullptr, emptied.completion());
        QVERIFY(emptied.wait() && m_state->auditReasons().isEmpty());
        cataloguetest::Script slow;
        slow.fixture = QStringLiteral("stock_audit/reasons.json");
        // Long enough for the sheet to be open and checked without a reason before the answer
        // comes; the wait of 6000 ms further down leaves room for it.
        slow.delayMs = 2500;
        slow.times = 0;  // the screen's load and the sheet's alike
        QVERIFY(cataloguetest::script(kToken, QStringLiteral("audit_reasons"), slow));

        // A narrow window: the sheet comes up from the bottom with its own close icon.
        m_navigator->resize(420, 860);
        StockAudit *audit = openAudit();
        QVERIFY(audit);
        QTRY_COMPARE(audit->shownProducts().size(), 3);
        // Row 15, with the quantity "2.5" and no unit, hence the bare "2.50".
        audit->_openSettleSheet(audit->shownProducts().at(2));
        SettleSheet *sheet = openedSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->portalText(), QStringLiteral("2.50"));
        QVERIFY(!sheet->chosenReason());
        // No one touches the sheet in between: the arriving reasons alone make it choose the
        // first.
        QTRY_VERIFY_WITH_TIMEOUT(sheet->chosenReason().has_value(), 6000);
        QCOMPARE(sheet->chosenReason()->id, 1);
        savePicture(m_navigator.get(), QStringLiteral("stock_audit_settle_narrow.png"));
        auto *close = sheet->findChild<QPushButton *>(QStringLiteral("SettleSheetClose"));
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(m_navigator->findChild<SettleSheet *>() == nullptr);
    }

    // Paging near the end of the product list, and the log search's pause.
    void pagingAndTheLogSearch() {
        // A page of 1000 rows leaves the provider expecting more; the 5 rows of the next one end
        // the list.
        QVERIFY(loadStock(cataloguetest::stockRows(1, 1000)));
        QVERIFY(m_state->stockListHasMore());
        StockAudit *audit = openAudit();
        QVERIFY(audit);
        QTRY_COMPARE(audit->shownProducts().size(), 1000);
        // Waits for the log request of the opening, so that the exact counts further down start
        // from a known 1.
        QTRY_COMPARE(seenCount("audit_logs"), 1);
        QVERIFY(cataloguetest::scriptBody(
            kToken, QStringLiteral("stock_list"),
            cataloguetest::stockPage(cataloguetest::stockRows(1001, 5)), 400));
        QScrollBar *bar = audit->productList()->verticalScrollBar();
        // The rows must be laid out first: without a long scroll range the distances from the end
        // below would mean nothing.
        QTRY_VERIFY(bar->maximum() > 1000);
        // 250 from the end is still too far away to ask for the next page.
        bar->setValue(bar->maximum() - 250);
        QTest::qWait(100);                     // no page is to be asked yet: a bounded look
        QCOMPARE(seenCount("stock_list"), 1);  // the load above
        // Three moves close to the end must lead to one request between them, which takes the
        // count from 1 to 2.
        bar->setValue(bar->maximum() - 200);
        bar->setValue(bar->maximum() - 100);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(seenCount("stock_list"), 2);
        QVERIFY(lastQuery("stock_list").contains(QLatin1String("page=2")));
        QTRY_COMPARE(m_state->stockList().size(), 1005);
        QVERIFY(!m_state->stockListHasMore());
        // Moves away from the end and back, which would ask for page 3 if the list were still
        // thought to have more.
        bar->setValue(bar->maximum() - 10);
        bar->setValue(bar->maximum());
        QTest::qWait(100);  // no page past the last is to be asked: a bounded look
        QCOMPARE(seenCount("stock_list"), 2);  // the short page was the last

        // The product tab filters at once and asks the server nothing.
        QTest::keyClicks(audit->searchField(), QStringLiteral("item 100"));
        QCOMPARE(audit->shownProducts().size(), 7);  // 100, 1000 to 1005
        // The full length of the log search's pause. A search typed on the product tab must not
        // have started it.
        m_timers.advance(std::chrono::milliseconds(400));
        QTest::qWait(100);  // the product tab's search is not to ask the log: a bounded look
        QCOMPARE(seenCount("audit_logs"), 1);
        // Going to the log with a text in the search field asks for the matching entries at once,
        // without a pause: no timer is advanced here.
        audit->_switchTab(1);
        QTRY_COMPARE(seenCount("audit_logs"), 2);
        // Either way of encoding the space in a query is accepted.
        QVERIFY(lastQuery("audit_logs").contains(QLatin1String("search=item%20100")) ||
                lastQuery("audit_logs").contains(QLatin1String("search=item+100")));
        // Clearing on the log tab asks for the whole log once the pause is over.
        QTest::mouseClick(audit->findChild<QPushButton *>(QStringLiteral("StockAuditClearSearch")),
                          Qt::LeftButton);
        QCOMPARE(audit->searchText(), QString());
        // The pause is 400 ms: after 399 nothing may be asked, and the one millisecond that
        // follows sends the request.
        m_timers.advance(std::chrono::milliseconds(399));
        QTest::qWait(100);  // nothing is to be asked before the pause is over: a bounded look
        QCOMPARE(seenCount("audit_logs"), 2);
        m_timers.advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(seenCount("audit_logs"), 3);
        // The cleared search asks for the whole log, so the parameter is gone again.
        QVERIFY(!lastQuery("audit_logs").contains(QLatin1String("search")));
    }
};

QTEST_MAIN(StockAuditScreenTest)
#include "test_stock_audit_screen.moc"
