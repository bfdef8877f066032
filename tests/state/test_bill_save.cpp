/*
 * Saves bills, edits and returns through AddBusinesProvider and compares the request sent, the
 * stock the server moved, and the cart, stock and screens left on the device. A test puts goods
 * into the cart that init() loaded, builds a request with saleRequest() and hands it to save().
 * For a change, loadForEdit() first brings the saved bill back into the cart, then the request
 * gets the bill's id and is saved again. The provider remembers what the loaded bill held, so the
 * stock figure of a changed line is the difference from it, and skipping the load would lose that
 * base. Lines come from the cart unless the request carries productsOverride, as returns with
 * lines of their own do.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "shared/BillCartTestSupport.h"
#include "shared/BillsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "state/CommonProvider.h"
#include "state/PermissionProvider.h"

using namespace carttest;
using business::InvoiceAddRequest;
using commontest::dump;
using commontest::Outcome;

namespace {

// Stands for this suite on the server: the same value keys the scripts, the recorded saves and the
// moved stock, and initTestCase() gives it to both HTTP and the socket.
const QString kToken = QStringLiteral("bill-save-test");
// The current business: the editors send its record id with the bill, the lists, the dues
// and the notice after a save name it by its business_id.
const QString kBusiness = QStringLiteral("1501");
const QString kBusinessKey = QStringLiteral("42");

// The text must be a valid decimal number, because the result of parse() is used without a check.
Decimal dec(const char *text) {
    return *Decimal::parse(std::string_view(text));
}

// The smallest request that can be saved: a walk-in party "0", payment mode "1" and the record id
// as business. It holds no goods; those come from the cart or from productsOverride. The types
// used here are 1 sale, 2 sale return, 3 purchase and 4 purchase return.
InvoiceAddRequest saleRequest(const QString &billType = QStringLiteral("1")) {
    InvoiceAddRequest request;
    request.billType = billType;
    request.businessId = kBusiness;
    request.party_id = QStringLiteral("0");
    request.payment_mode = QStringLiteral("1");
    return request;
}

// The named fields of a seen request (absent ones left out), for comparing as text.
QString fieldsNamed(const ordered_json &request, const QStringList &names) {
    ordered_json picked = ordered_json::object();
    // The result follows the order of the given names, not that of the request, so an expected
    // object must list its keys in the same order. Leaving a key out of the expected object checks
    // that the field was not sent.
    for (const QString &name : names) {
        const std::string key = name.toStdString();
        if (request["fields"].contains(key)) {
            picked[key] = request["fields"][key];
        }
    }
    return dump(picked);
}

// Bill 4400: two pieces and one box of tea.
ordered_json twoUnitBill() {
    // With ten pieces to a box the bill holds 2 + 10 = 12 pieces, and its value is 2 x 50 + 480 =
    // 580. Tests further down rely on both figures.
    return {
        {"status", true},
        {"data", {{"bill", {{"id", 4400}, {"bill_type", 1}, {"bill_items", ordered_json::parse(R"([
                   {"stock_id":101,"unit_id":1,"unit_short_name":"pc","qty":2,"rate":50,"gst_pct":0},
                   {"stock_id":101,"unit_id":2,"unit_short_name":"box","qty":1,"rate":480,"gst_pct":0}])")}}}}}};
}

// A device's rights reply with sub-modules of the point of sale (module 1) in one business.
ordered_json posRightsReply(qint64 businessId, const ordered_json &subModules) {
    // The row is tied to the business by business_id; a lookup by the shop's record id would not
    // match it.
    const ordered_json row{
        {"business_id", businessId},
        {"module",
         ordered_json::array({{{"module_id", 1}, {"status", 1}, {"permission", subModules}}})}};
    return {{"success", true},
            {"message", "ok"},
            {"data",
             {{"pos_sub_modules", ordered_json::object()},
              {"permission", ordered_json::array({row})}}}};
}

}  // namespace

// The helpers work on the provider and the screens log of the running test, so they can be used
// only between init() and cleanup().
class BillSaveTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds the cart, the loaded bill and the stock rows. It is replaced for each test, so an edit
    // left open in one test cannot reach the next.
    std::unique_ptr<AddBusinesProvider> m_provider;
    std::unique_ptr<commontest::ScreenRecorder> m_notices;
    // Logs what a save does to the screens as text, such as "overlay", "overlay closed" and
    // "after:90001", and keeps the business id handed to the screen after the save.
    SaveScreensLog m_screens;
    QObject m_panels;  // stands for the panel stack the editor passes

    // Gives the provider's own row, not a copy: writing a quantity through it changes the cart.
    StockRow row(qint64 id) const { return cartRow(*m_provider, id); }

    // Takes the request by value, so adding the panel stack does not touch the caller's copy,
    // which several tests save a second time. True needs one completion, in time, with true.
    bool save(InvoiceAddRequest request) {
        request.panelNavProvider = &m_panels;
        Outcome<bool> saved;
        m_provider->InvoiceAdd(request, nullptr, saved.completion());
        return saved.wait() && saved.calls == 1 && saved.value == true;
    }

    // Loads the saved bill and writes it into the cart.
    bool loadForEdit(const QString &billId) {
        Outcome<bool> loaded;
        m_provider->getgetbill(billId, nullptr, loaded.completion());
        // All conditions are tested before the prefill, which needs a loaded bill to read from.
        if (!loaded.wait() || loaded.value != true || !m_provider->billDetails()) {
            return false;
        }
        m_provider->prefillInvoiceForEdit(*m_provider->billDetails());
        return true;
    }

    // Gives a null value when nothing was saved, since back() on an empty array is undefined.
    ordered_json lastSave() const {
        const ordered_json saves = savesSeen(kToken);
        return saves.empty() ? ordered_json() : saves.back();
    }

    // Adds to what the cart already holds, one piece per call. It does not set the quantity.
    void addTea(int pieces) {
        for (int i = 0; i < pieces; ++i) {
            m_provider->updateqty(101, true);
        }
    }

    // The id of the bill the last successful save opened.
    QString lastSavedId() const {
        // Searches from the end, so a later save wins over an earlier one. "after:" has six
        // characters, hence mid(6) turns "after:90001" into "90001". The index is signed, so an
        // empty log starts at -1 and gives an empty id.
        for (qsizetype i = m_screens.log.size() - 1; i >= 0; --i) {
            if (m_screens.log.at(i).startsWith(QLatin1String("after:"))) {
                return m_screens.log.at(i).mid(6);
            }
        }
        return {};
    }

    // A return's own lines, as its editor hands them to the save: tea by quantity.
    static QList<ordered_json> teaReturnLines(int quantity) {
        // Quantity is a text and rate a number, the same mix as in the lines built from the cart.
        return {{{"stock_id", 101},
                 {"product_name", "Tea"},
                 {"quantity", std::to_string(quantity)},
                 {"rate", 50.0},
                 {"gst_pct", 0},
                 {"hsn", ""}}};
    }

    // One step of a bill's life, as a user takes it: "sale N", "purchase N" (new bills of N
    // tea), "edit N" (the last bill opened for edit with N tea and saved), "resave" (opened
    // and saved unchanged), "return N" / "debit N" (a new sale or purchase return of N tea,
    // with its own lines), "editreturn N" (the last return opened and saved with N).
    bool runStep(const QString &step, QString *lastBill, QString *lastType) {
        // "edit 5" gives the verb "edit" and 5. "resave" has no second word, so the number becomes
        // 0, which that branch does not use.
        const QStringList words = step.split(QLatin1Char(' '));
        const QString verb = words.value(0);
        const int n = words.value(1).toInt();
        InvoiceAddRequest request;
        if (verb == QLatin1String("sale") || verb == QLatin1String("purchase")) {
            *lastType = verb == QLatin1String("sale") ? QStringLiteral("1") : QStringLiteral("3");
            // The cart is emptied and the mode set before tea is added, so the bill holds exactly
            // N pieces at the prices of its own type.
            m_provider->clearBillCart();
            m_provider->setBillMode(lastType->toInt());
            addTea(n);
            request = saleRequest(*lastType);
        } else if (verb == QLatin1String("edit") || verb == QLatin1String("resave")) {
            // lastType is left as the earlier step set it, so the changed bill is saved under the
            // type it was created with.
            if (!loadForEdit(*lastBill)) {
                return false;
            }
            if (verb == QLatin1String("edit")) {
                // Sets the quantity instead of adding to it: the load has already put the bill's
                // tea into the row, so "edit 5" after "sale 2" means five pieces, not seven.
                row(101)->qtyController = QString::number(n);
            }
            request = saleRequest(*lastType);
            // The id is what makes this save a change of the existing bill instead of a new one.
            request.id = m_provider->editingBillId();
        } else if (verb == QLatin1String("return") || verb == QLatin1String("debit")) {
            *lastType = verb == QLatin1String("return") ? QStringLiteral("2") : QStringLiteral("4");
            m_provider->forgetAbandonedEdit();  // as a new return's editor starts
            request = saleRequest(*lastType);
            request.productsOverride = teaReturnLines(n);
        } else if (verb == QLatin1String("editreturn")) {
            if (!loadForEdit(*lastBill)) {
                return false;
            }
            request = saleRequest(*lastType);
            request.order_id = m_provider->editingBillId();  // the return itself
            request.productsOverride = teaReturnLines(n);
        } else {
            // An unknown verb fails the step, so a misspelt data row cannot pass unnoticed.
            return false;
        }
        // lastBill moves on only after a successful save, because the id is read from the screen
        // which that save opened.
        if (!save(request)) {
            return false;
        }
        *lastBill = lastSavedId();
        return true;
    }

private Q_SLOTS:
    // The token is given twice because saves travel over HTTP and the notices to other devices
    // over the socket.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        PrefUtils::setUserId(QStringLiteral("3301"));
        SocketManager::instance().setAuthToken(kToken);
    }

    // Catalogue, bill lists and saves have separate state on the server, so each needs its own
    // reset before the provider is built.
    void init() {
        cataloguetest::reset(kToken);
        billstest::reset(kToken);
        resetSaves(kToken);
        m_provider = std::make_unique<AddBusinesProvider>();
        m_notices = std::make_unique<commontest::ScreenRecorder>();
        m_screens = {};
        m_screens.attach(*m_provider);
        // Fixed values for the user and the device session let the notice sent after a save be
        // compared field by field.
        m_provider->setNoticeIdentity([] { return QStringLiteral("3301"); },
                                      [] { return QStringLiteral("run-1"); });
        // The two ids differ, so a request shows which of them it carried: 1501 in the bill
        // itself, 42 in the lists, the dues and the notice.
        MybusinessDatum shop;
        shop.id = 1501;
        shop.business_id = 42;
        commontest::Done selected;
        m_provider->setSelectedBusiness(shop, selected.completion());
        QVERIFY(selected.wait());
        // The cart is loaded after the selection has completed. Mode 1 then prices the rows for a
        // sale, which a test for purchases must change before it adds goods.
        QVERIFY(loadCart(*m_provider, kToken));
        m_provider->setBillMode(1);
    }

    // QtTest also calls this after a failed test, so the rights scripted on the boot routes do not
    // last into the next one.
    void cleanup() {
        m_notices.reset();
        m_provider.reset();
        call(HttpMethod::post, QStringLiteral("test/boot/reset"),
             {{"token", kToken.toStdString()}});
    }

    // The entry screen after a save is chosen under the business's business_id, the key
    // the rights are kept under (its record id differs): a staff device allowed only the
    // new sale goes back to the new sale.
    void theEntryAfterASaveFollowsTheRightsOfTheBusiness() {
        // The record id 1502 and the business_id 57 differ, and the rights reply below is made out
        // for 57 alone.
        MybusinessDatum shop;
        shop.id = 1502;
        shop.business_id = 57;
        commontest::Done selected;
        m_provider->setSelectedBusiness(shop, selected.completion());
        QVERIFY(selected.wait());
        // init() loaded its cart for the other business, so the stock is loaded again after the
        // switch.
        QVERIFY(loadCart(*m_provider, kToken));
        PermissionProvider rights;
        Outcome<bool> catalogue;
        // The list of modules is read before the device's rights, which refer to sub-modules by
        // number.
        rights.getModuleswithSubmodules(nullptr, catalogue.completion());
        QVERIFY(catalogue.wait() && catalogue.value == true);
        const ordered_json scripted =
            call(HttpMethod::post, QStringLiteral("test/boot/script"),
                 {{"token", kToken.toStdString()},
                  {"route", "permission"},
                  {"status", 200},
                  {"body", posRightsReply(57, {{"10", {{"allow", true}, {"status", true}}}})}});
        QVERIFY(scripted.value("status", false));
        Outcome<bool> loaded;
        rights.getSinglepermission(QStringLiteral("bill-save-device"), true, nullptr,
                                   loaded.completion());
        QVERIFY(loaded.wait() && loaded.value == true);

        addTea(1);
        QVERIFY(save(saleRequest()));
        // The screen after the save must be given 57. Given 1502, the lookup in the next line
        // would find none of the rights loaded above.
        QCOMPARE(m_screens.businessId, qint64(57));
        QCOMPARE(resolvePosEntry(rights, m_screens.businessId), PosEntry::newSale);
    }

    // A save resets only the rows the bill took, and a sold row without units gets its own
    // price back: no price in the item list goes blank.
    void aSaveLeavesThePricesOfOtherRowsAsTheyWere() {
        // The added row has no units, and its sale_price 100 differs from its CustomsalePrice 95,
        // so a reset that fell back to the wrong one would show.
        ordered_json rows = cartRows();
        rows.push_back({{"stock_id", 107},
                        {"product_id", 5107},
                        {"product_name", "Oil"},
                        {"tracking_type", "none"},
                        {"qty_on_hand", "5"},
                        {"sale_price", "100"},
                        {"CustomsalePrice", "95"},
                        {"gst_percent", 0}});
        QVERIFY(loadCart(*m_provider, kToken, rows));
        m_provider->updateqty(102, true);
        addTea(1);
        QVERIFY(save(saleRequest()));
        // The sold row is back at quantity 0 with its price of 118, and the two checks on row 107,
        // which was never in the bill, show that it kept both price and stock.
        QCOMPARE(row(102)->qtyController, QStringLiteral("0"));
        QCOMPARE(row(102)->CustomsalePrice, std::optional<QString>(QStringLiteral("118")));
        QCOMPARE(row(101)->CustomsalePrice, std::optional<QString>(QStringLiteral("50")));
        QCOMPARE(row(107)->CustomsalePrice, std::optional<QString>(QStringLiteral("95")));
        QCOMPARE(row(107)->qty_on_hand, std::optional<QString>(QStringLiteral("5")));
    }

    void aSaleWithABatchLineAChargeAndUpiReachesTheServerExactly() {
        addTea(2);
        m_provider->updateqty(102, true);  // 118 with 18 % GST inside
        // Rice is sold by batch, so its quantity is built up with changeBatchQty() on each batch:
        // two pieces from the first and one from the second.
        StockRow rice = row(103);
        for (int i = 0; i < 2; ++i) {
            m_provider->changeBatchQty(rice->batches[0], 1, &rice->units[0], *rice);  // at 110
        }
        m_provider->changeBatchQty(rice->batches[1], 1, &rice->units[0], *rice);  // at 125
        // The spaces around the name must be gone in the request, while the amount and the tax
        // rate go out as decimal text such as "20.0".
        m_provider->setAdditionalCharges({{.name = QStringLiteral(" Packing "),
                                           .amountText = QStringLiteral("20"),
                                           .slabPercent = dec("5")}});
        // The packing charge is not part of the subtotal. 345 is the rice: 2 x 110 + 125.
        QCOMPARE(m_provider->subtotal(), dec("563"));  // 100 + 118 + 345

        InvoiceAddRequest request = saleRequest();
        request.payment_mode = QStringLiteral("2");
        // Received and total differ by one, so swapped fields would show. 563 for the goods, 20
        // for packing and 1 for the 5 % tax on it make 584.
        request.receivedAmount = QStringLiteral("583");
        request.total_amount = QStringLiteral("584");
        request.utr = QStringLiteral("UTR-77");
        QVERIFY(save(request));

        const ordered_json sent = lastSave();
        // Compares the complete list of field names in the order sent, so an additional, missing
        // or moved field fails here even if the values compared next are right.
        QCOMPARE(
            dump(sent["order"]),
            dump(ordered_json::array({"bussiness_id", "party_id", "bill_type", "is_gst", "status",
                                      "products", "payment_mode", "received_amount", "total_amount",
                                      "utr", "extra_charges[0][charge_name]",
                                      "extra_charges[0][amount]", "extra_charges[0][gst_pct]"})));
        QCOMPARE(fieldsNamed(sent, {"bussiness_id", "party_id", "bill_type", "is_gst", "status",
                                    "payment_mode", "received_amount", "total_amount", "utr",
                                    "extra_charges[0][charge_name]", "extra_charges[0][amount]",
                                    "extra_charges[0][gst_pct]"}),
                 dump({{"bussiness_id", "1501"},
                       {"party_id", "0"},
                       {"bill_type", "1"},
                       {"is_gst", "1"},
                       {"status", "1"},
                       {"payment_mode", "2"},
                       {"received_amount", "583"},  // no payment accounts loaded
                       {"total_amount", "584"},
                       {"utr", "UTR-77"},
                       {"extra_charges[0][charge_name]", "Packing"},
                       {"extra_charges[0][amount]", "20.0"},
                       {"extra_charges[0][gst_pct]", "5.0"}}));
        // The lines are compared as JSON text, so the form of a number matters: the rate is 50.0,
        // while the quantity is the text "2".
        const ordered_json products = productsOf(sent);
        QCOMPARE(products.size(), 3u);
        QCOMPARE(dump(products[0]), dump(ordered_json::parse(R"({"stock_id":101,"quantity":"2",
            "product_name":"Tea","rate":50.0,"hsn":"0902","gst_pct":0.0,"unit_id":1,
            "stock_reduce_qty":2,"imei_items":[],"batch":[]})")));
        // 118 at 18 % inclusive is 100 before tax.
        QCOMPARE(dump(products[1]), dump(ordered_json::parse(R"({"stock_id":102,"quantity":"1",
            "product_name":"Soap","rate":100.0,"hsn":"3401","gst_pct":18.0,
            "stock_reduce_qty":1,"imei_items":[],"batch":[]})")));
        // Two at 110 and one at 125: the weighted mean 115.
        QCOMPARE(dump(products[2]), dump(ordered_json::parse(R"({"stock_id":103,"quantity":"3",
            "product_name":"Rice","rate":115.0,"hsn":null,"gst_pct":0.0,"unit_id":1,
            "stock_reduce_qty":3,"imei_items":[],"batch":[
            {"batch_id":1031,"batch_number":"B1031","qty":2,"unit":"pc","unit_id":1,"base_qty":2,"price":110.0},
            {"batch_id":1032,"batch_number":"B1032","qty":1,"unit":"pc","unit_id":1,"base_qty":1,"price":125.0}]})")));
        // Movements are signed from the shop's side, so a sale counts down: two tea, one soap,
        // three rice.
        QCOMPARE(dump(stockMoved(kToken)), dump({{"101", -2}, {"102", -1}, {"103", -3}}));

        // Saved: the cart is empty, the bill view opened, the other devices told.
        QCOMPARE(m_screens.log, (QStringList{"overlay", "overlay closed", "after:90001"}));
        QVERIFY(m_provider->billItems().isEmpty());
        QVERIFY(m_provider->additionalCharges().isEmpty());
        QCOMPARE(m_provider->subtotal(), Decimal());
        QVERIFY(!m_provider->isSavingBill());
        // rice was fetched before the save and is still the provider's row, so it shows that the
        // batch choice was cleared along with the cart.
        QVERIFY(!rice->batches[0].selectedQty);
        // The notice goes out apart from the completion of the save, so the test waits for it for
        // up to five seconds.
        QVERIFY(QTest::qWaitFor([] { return !noticesOf(kBusinessKey).empty(); }, 5000));
        // The notice names the business by 42, not by the record id 1501 that the bill itself was
        // sent with.
        QCOMPARE(dump(noticesOf(kBusinessKey).back()), dump({{"user_id", "3301"},
                                                             {"device_session_id", "run-1"},
                                                             {"action", "invoice_update"},
                                                             {"businessid", "42"},
                                                             {"order_id", "90001"},
                                                             {"status", "1"}}));

        // The same bill saved again unchanged moves no stock and keeps every line.
        QVERIFY(loadForEdit(QStringLiteral("90001")));
        QCOMPARE(m_provider->billItems().size(), 3);
        QCOMPARE(m_provider->subtotal(), dec("563"));
        QCOMPARE(m_provider->additionalCharges().size(), 1);
        // Changes a copy of the list and hands it back, since the charges are replaced as a whole.
        QList<AdditionalChargeItem> charges = m_provider->additionalCharges();
        charges[0].slabPercent = charges[0].savedGstPct;  // as the editor matches the slab
        m_provider->setAdditionalCharges(charges);
        // The request still has the payment fields of the first save; adding the id turns it into
        // a change of bill 90001.
        request.id = m_provider->editingBillId();
        QVERIFY(save(request));
        const ordered_json again = lastSave();
        QCOMPARE(again["fields"].value("id", std::string()), std::string("90001"));
        const ordered_json lines = productsOf(again);
        QCOMPARE(lines.size(), 3u);
        for (size_t i = 0; i < lines.size(); ++i) {
            // The figure is the new quantity less the quantity the bill held, so an unchanged line
            // gives 0 while its quantity, rate and batches are sent in full.
            QCOMPARE(dump(lines[i]["stock_reduce_qty"]), QStringLiteral("0"));
            QCOMPARE(dump(lines[i]["rate"]), dump(products[i]["rate"]));
            QCOMPARE(dump(lines[i]["batch"]), dump(products[i]["batch"]));
        }
        // The field is left out altogether when no line was taken out of the bill.
        QVERIFY(!again["fields"].contains("removed_items"));
        QCOMPARE(fieldsNamed(again, {"extra_charges[0][amount]", "extra_charges[0][gst_pct]"}),
                 fieldsNamed(sent, {"extra_charges[0][amount]", "extra_charges[0][gst_pct]"}));
        // The same totals as after the first save: the second one moved nothing.
        QCOMPARE(dump(stockMoved(kToken)), dump({{"101", -2}, {"102", -1}, {"103", -3}}));
        // After a successful save the provider must forget the edited bill, or the next bill would
        // be counted as a change of it.
        QVERIFY(!m_provider->editDeltaBillId());
    }

    // After every save this device's stock of tea is the server's: 10 plus what the server
    // moved. An unchanged re-save moves nothing, an edit moves the change, a return moves
    // its own lines and a change of a return the difference.
    void localStockFollowsWhatTheServerMoved_data() {
        // The figures add up from the start of the test. In the second row a sale of 2 raised to 5
        // and cut to 1 reads -2, -5, -1, not -2, -3, 4.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("moved");  // the server's movement of tea after each step
        QTest::newRow("a sale saved again unchanged") << "sale 2|resave|resave"
                                                      << "-2,-2,-2";
        QTest::newRow("a sale edited up and down") << "sale 2|edit 5|edit 1|resave"
                                                   << "-2,-5,-1,-1";
        QTest::newRow("a purchase edited") << "purchase 2|edit 5|resave"
                                           << "2,5,5";
        // A sale of 3 gives -3, a return of 2 brings that to -1, and changing the return to 1
        // makes it -2. Saving the return again with the same quantity leaves it there.
        QTest::newRow("a sale return and its change") << "sale 3|return 2|editreturn 1|editreturn 1"
                                                      << "-3,-1,-2,-2";
        // The mirror image for purchases: 4 in, 3 sent back leaves 1, and a debit note cut to 1
        // leaves 3.
        QTest::newRow("a debit note and its change") << "purchase 4|debit 3|editreturn 1"
                                                     << "4,1,3";
    }
    // The steps are split at bars and the figures at commas. Both lists must have the same length,
    // as one index runs over both.
    void localStockFollowsWhatTheServerMoved() {
        QFETCH(QString, steps);
        QFETCH(QString, moved);
        const QStringList expected = moved.split(QLatin1Char(','));
        // Carried from step to step: runStep() reads which bill to open and under which type to
        // save it, and writes them back.
        QString lastBill;
        QString lastType;
        const QStringList list = steps.split(QLatin1Char('|'));
        for (qsizetype i = 0; i < list.size(); ++i) {
            QVERIFY2(runStep(list.at(i), &lastBill, &lastType), qPrintable(list.at(i)));
            // Added to both sides of the comparison, so that a failure names the step it happened
            // in.
            const QString after = QLatin1String(" after ") + list.at(i);
            const ordered_json server = stockMoved(kToken);
            QCOMPARE(QString::number(server.value("101", 0.0)) + after, expected.at(i) + after);
            const QString local = row(101)->qty_on_hand.value_or(QString());
            // Compared as decimals because the text form varies: the stock may read "8.0" after a
            // save. Tea starts at 10, so after "sale 2" both sides are 8.
            QVERIFY2(
                Decimal::parse(QStringView(local)) == dec("10") + dec(expected.at(i).toLatin1()),
                qPrintable(QLatin1String("qty_on_hand ") + local + after));
        }
    }

    // A return started after an edit was left unsaved carries nothing of that edit: no
    // removed lines, no stock of its cart.
    void aNewReturnCarriesNothingOfAnAbandonedEdit() {
        // Saves a bill of two tea and one soap. The edit opened next drops the soap and raises the
        // tea to 5, and is never saved.
        addTea(2);
        m_provider->updateqty(102, true);
        QVERIFY(save(saleRequest()));
        QVERIFY(loadForEdit(QStringLiteral("90001")));
        m_provider->removeItemByProductId(102);
        row(101)->qtyController = QStringLiteral("5");

        // Must come before the return is saved: it ends the edit, so neither the dropped soap nor
        // the five tea count towards the next bill.
        m_provider->forgetAbandonedEdit();
        QVERIFY(!m_provider->editDeltaBillId());
        InvoiceAddRequest request = saleRequest(QStringLiteral("2"));
        request.productsOverride = teaReturnLines(1);
        QVERIFY(save(request));
        QVERIFY(!lastSave()["fields"].contains("removed_items"));
        // The sale took 2 tea and 1 soap and the return brings 1 tea back, which leaves -1 for
        // each. The device agrees with 10 - 2 + 1 = 9 tea and 10 - 1 = 9 soap.
        QCOMPARE(dump(stockMoved(kToken)), dump({{"101", -1}, {"102", -1}}));
        QCOMPARE(*Decimal::parse(QStringView(*row(101)->qty_on_hand)), dec("9"));
        QCOMPARE(*Decimal::parse(QStringView(*row(102)->qty_on_hand)), dec("9"));
        QVERIFY(m_provider->billItems().isEmpty());
    }

    void thePartyRule_data() {
        QTest::addColumn<QString>("partyId");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sent");
        QTest::newRow("walk-in") << ""
                                 << ""
                                 << ""
                                 << R"({"party_id":"0"})";
        QTest::newRow("walk-in with a number")
            << "0"
            << "9876543210"
            << ""
            << R"({"party_id":"0","party_mobileno":"9876543210"})";
        QTest::newRow("number 0 is none") << "0"
                                          << "0"
                                          << ""
                                          << R"({"party_id":"0"})";
        // With a name but no party the party id is left out, while a bill with neither sends "0"
        // for the walk-in customer.
        QTest::newRow("a name alone") << ""
                                      << ""
                                      << "Asha"
                                      << R"({"party_name":"Asha"})";
        // A saved party is named by its id alone; the number and the name typed beside it are
        // dropped.
        QTest::newRow("a saved party alone") << "57"
                                             << "9876543210"
                                             << "Asha"
                                             << R"({"party_id":"57"})";
    }
    // The expected text holds just the fields that may be sent. fieldsNamed() skips absent ones,
    // so a party_name or party_mobileno sent by mistake would show as a difference.
    void thePartyRule() {
        QFETCH(QString, partyId);
        QFETCH(QString, mobile);
        QFETCH(QString, name);
        QFETCH(QString, sent);
        addTea(1);
        InvoiceAddRequest request = saleRequest();
        request.party_id = partyId;
        request.party_mobileno = mobile;
        request.party_name = name;
        QVERIFY(save(request));
        QCOMPARE(fieldsNamed(lastSave(), {"party_id", "party_mobileno", "party_name"}),
                 dump(ordered_json::parse(sent.toStdString())));
    }

    // Each row gives four inputs and the fields expected from them; a field missing from the last
    // column must not be sent at all, not even empty.
    void headerFieldsAreSentOnlyWhenTheyMeanSomething_data() {
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("paymentMode");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("sent");
        QTest::newRow("discount 0") << "0"
                                    << "1"
                                    << ""
                                    << ""
                                    << R"({"payment_mode":"1"})";
        // A discount that cannot be read as a number is left out, and the bill is saved all the
        // same.
        QTest::newRow("discount not a number") << "ten"
                                               << "1"
                                               << ""
                                               << ""
                                               << R"({"payment_mode":"1"})";
        // The type is sent only together with a value, as the rows without a usable discount show.
        QTest::newRow("flat discount")
            << "25"
            << "1"
            << ""
            << ""
            << R"({"payment_mode":"1","discount_value":"25","discount_type":"flat"})";
        // The word "pending" in either field means that nothing is chosen yet, so neither field is
        // sent.
        QTest::newRow("pending mode and order") << ""
                                                << "pending"
                                                << ""
                                                << "pending"
                                                << "{}";
        QTest::newRow("an order") << ""
                                  << "1"
                                  << ""
                                  << "ORD-9"
                                  << R"({"payment_mode":"1","order_id":"ORD-9"})";
        // UPI reports an amount of 0 where cash with nothing received leaves the field out; the
        // two rows below show the cash side.
        QTest::newRow("UPI with nothing received")
            << ""
            << "2"
            << ""
            << ""
            << R"({"payment_mode":"2","received_amount":"0"})";
        QTest::newRow("cash with nothing received") << ""
                                                    << "1"
                                                    << "0"
                                                    << ""
                                                    << R"({"payment_mode":"1"})";
        QTest::newRow("cash received") << ""
                                       << "1"
                                       << "300"
                                       << ""
                                       << R"({"payment_mode":"1","received_amount":"300"})";
    }
    void headerFieldsAreSentOnlyWhenTheyMeanSomething() {
        QFETCH(QString, discount);
        QFETCH(QString, paymentMode);
        QFETCH(QString, received);
        QFETCH(QString, orderId);
        QFETCH(QString, sent);
        addTea(1);
        InvoiceAddRequest request = saleRequest();
        request.discount = discount;
        request.payment_mode = paymentMode;
        request.receivedAmount = received;
        request.order_id = orderId;
        QVERIFY(save(request));
        QCOMPARE(fieldsNamed(lastSave(), {"payment_mode", "discount_value", "discount_type",
                                          "order_id", "received_amount"}),
                 dump(ordered_json::parse(sent.toStdString())));
    }

    // With payment accounts the UPI payment is collected after the save, so nothing
    // counts as received yet.
    void upiWithPaymentAccountsSendsNothingReceived() {
        // This provider comes from the application container and not from init(), and cleanup()
        // does not reset it. The tests above that expect a UPI amount as typed run earlier,
        // because QtTest follows the order of declaration.
        CommonProvider *common = appContainer().read(commonProvider);
        common->setCurrentBusinessIdSource([] { return std::optional<qint64>(7181); });
        Outcome<bool> loaded;
        common->getpayment_method_list(nullptr, loaded.completion());
        QVERIFY(loaded.wait() && loaded.value == true);
        // Without accounts the typed amount would be sent, as the 583 in the sale test shows, so
        // the list must really be filled.
        QVERIFY(!common->paymentMethods().isEmpty());
        addTea(1);
        InvoiceAddRequest request = saleRequest();
        request.payment_mode = QStringLiteral("2");
        request.receivedAmount = QStringLiteral("50");
        QVERIFY(save(request));
        QCOMPARE(fieldsNamed(lastSave(), {"received_amount"}), dump({{"received_amount", "0"}}));
    }

    // The nameless charge is dropped before numbering, so the second one takes index 0 and index 1
    // must be absent. "30.50" goes out as "30.5", and without a tax slab the rate is "0.0".
    void aBlankChargeIsNotSent() {
        addTea(1);
        m_provider->setAdditionalCharges(
            {{.name = QStringLiteral("  "), .amountText = QStringLiteral("5")},
             {.name = QStringLiteral("Delivery"), .amountText = QStringLiteral("30.50")}});
        QVERIFY(save(saleRequest()));
        const ordered_json sent = lastSave();
        QCOMPARE(fieldsNamed(sent, {"extra_charges[0][charge_name]", "extra_charges[0][amount]",
                                    "extra_charges[0][gst_pct]", "extra_charges[1][charge_name]"}),
                 dump({{"extra_charges[0][charge_name]", "Delivery"},
                       {"extra_charges[0][amount]", "30.5"},
                       {"extra_charges[0][gst_pct]", "0.0"}}));
    }

    // Tea starts at 10. The bill type sets the direction: a sale and a purchase return take 2
    // away, a purchase and a sale return add 2. The mode sets the price list, 50 for sales and
    // 40.00 for purchases.
    void stockOnHandFollowsTheSave_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("billType");
        QTest::addColumn<QString>("onHand");
        QTest::addColumn<QString>("priceText");
        QTest::newRow("sale of 2") << 1 << "1"
                                   << "8.0"
                                   << "50";
        QTest::newRow("purchase of 2") << 3 << "3"
                                       << "12.0"
                                       << "40.00";
        QTest::newRow("sale return of 2") << 1 << "2"
                                          << "12.0"
                                          << "50";
        QTest::newRow("purchase return of 2") << 3 << "4"
                                              << "8.0"
                                              << "40.00";
    }
    void stockOnHandFollowsTheSave() {
        QFETCH(int, mode);
        QFETCH(QString, billType);
        QFETCH(QString, onHand);
        QFETCH(QString, priceText);
        m_provider->setBillMode(mode);
        addTea(2);
        const QString typed = QStringLiteral("45");
        // Replaces the price on the first line, so the check after the save can show that the row
        // went back to its own price and did not keep 45.
        m_provider->updateSalePrice(0, typed);
        QVERIFY(save(saleRequest(billType)));
        // A row that took part in the bill has its stock rewritten with a decimal place, such as
        // "8.0".
        QCOMPARE(row(101)->qty_on_hand, onHand);
        QCOMPARE(row(101)->qtyController, QStringLiteral("0"));
        QCOMPARE(m_provider->priceText(*row(101)), priceText);
        QCOMPARE(Decimal::parse(*row(102)->qty_on_hand), dec("10"));  // not in the bill
    }

    // Every save, new, edited or a return, reloads the business's dues list, so that the
    // list shows what the party owes after it.
    void theDuesListFollowsEverySave() {
        QString lastBill;
        QString lastType;
        // The amount due is scripted before each step and differs each time, so the list can match
        // only if it was read again after that step's save.
        const QList<std::pair<QString, QString>> steps{
            {QStringLiteral("sale 2"), QStringLiteral("5676.00")},
            {QStringLiteral("edit 3"), QStringLiteral("5820.00")},
            {QStringLiteral("return 1"), QStringLiteral("5770.00")}};
        for (const auto &[step, due] : steps) {
            const ordered_json party{
                {"id", 5}, {"party_name", "Asha"}, {"total_due", due.toStdString()}};
            QVERIFY(commontest::scriptFor(
                "business", kToken, QStringLiteral("due-list"),
                {.body = ordered_json{{"success", true},
                                      {"message", "Dues"},
                                      {"data", ordered_json::array({party})}}}));
            // Counted before the step, so that asked + 1 means one reload for this save, neither
            // none nor two.
            const std::size_t asked = commontest::seenFor("business", kToken, "due-list").size();
            QVERIFY2(runStep(step, &lastBill, &lastType), qPrintable(step));
            // The reload starts on its own after the save, so the test polls for it.
            QTRY_COMPARE_WITH_TIMEOUT(commontest::seenFor("business", kToken, "due-list").size(),
                                      asked + 1, 5000);
            // The server records a request before its reply has arrived here. Reading the list
            // without this wait could find the amount of the step before.
            QTRY_VERIFY_WITH_TIMEOUT(!m_provider->duePartyListLoading(), 5000);
            QCOMPARE(m_provider->duePartyList().size(), 1);
            QCOMPARE(m_provider->duePartyList().first().total_due, std::optional<QString>(due));
        }
        // Asked for the business the bill was saved to, by its business_id, as the bill list
        // reloads are.
        QCOMPARE(businesstest::partsOf(commontest::seenFor("business", kToken, "due-list").back()),
                 QStringList({"bussiness_id=" + kBusinessKey}));
        const ordered_json lists = billstest::seen(kToken, QStringLiteral("bills"));
        // At least one bill list request per save is required; the exact number is left open.
        QVERIFY(lists.size() >= std::size_t(steps.size()));
        for (const ordered_json &asked : lists) {
            QCOMPARE(billstest::queryOf(asked, "business_id"), kBusinessKey);
        }
    }

    void aSoldSerialLeavesTheRow() {
        // The phone row has two serial units. The second is ticked and given its number, then
        // passed on as the selection for stock 106, which is what puts the phone into the cart.
        StockRow phone = row(106);
        phone->imei[1].isSelected = true;
        phone->imei[1].cutomimeino = QStringLiteral("3566-2");
        m_provider->updateSelectedSerials({phone->imei[1]}, 106);
        QVERIFY(save(saleRequest()));
        QCOMPARE(dump(productsOf(lastSave())[0]["imei_items"]),
                 dump(ordered_json::parse(R"([{"imei_id":62,"imei_number":"3566-2"}])")));
        // The row fetched before the save is the provider's own, so it shows the sold unit gone:
        // one serial left and a stock of 1.
        QCOMPARE(phone->imei.size(), 1);
        QCOMPARE(phone->qty_on_hand, QStringLiteral("1"));
    }

    // A saved bill's serial units come back chosen on its line (an abandoned tick dropped),
    // and an unchanged re-save sends them again with no stock moved.
    void anEditedBillKeepsItsSerials() {
        StockRow phone = row(106);
        // A tick left over from before the load. It must not be among the chosen serials
        // afterwards, or the bill would gain a unit.
        phone->imei[0].isSelected = true;
        QVERIFY(scriptSave(kToken, QStringLiteral("getbill"), twoSerialPhoneBill()));
        QVERIFY(loadForEdit(QStringLiteral("4410")));
        QCOMPARE(m_provider->billItems().size(), 1);
        // The loaded line uses the row already in the stock list and does not add a second one for
        // the same phone.
        QCOMPARE(m_provider->billItems().first().get(), phone.get());
        QCOMPARE(phone->qtyController, QStringLiteral("2"));
        QStringList chosen;
        for (const ImeiDatum &serial : phone->imei) {
            if (serial.isSelected) {
                chosen.append(QString::number(serial.id.value_or(-1)) + QLatin1Char(':') +
                              serial.cutomimeino);
            }
        }
        // The bill's two serials are chosen and the left-over tick on the first unit is gone,
        // which agrees with the quantity of 2.
        QCOMPARE(chosen, (QStringList{"62:3566-2", "65:3566-5"}));

        InvoiceAddRequest request = saleRequest();
        request.id = m_provider->editingBillId();
        QVERIFY(save(request));
        const ordered_json line = productsOf(lastSave())[0];
        QCOMPARE(dump(line["imei_items"]), dump(ordered_json::parse(R"([
            {"imei_id":62,"imei_number":"3566-2"},{"imei_id":65,"imei_number":"3566-5"}])")));
        // The dump of a text includes its quotes, so the quantity appears with them and the stock
        // figure, a number, without.
        QCOMPARE(dump(line["quantity"]), QStringLiteral("\"2\""));
        QCOMPARE(dump(line["stock_reduce_qty"]), QStringLiteral("0"));
    }

    // A refused change stays in the editor with its cart, says why, and keeps what the
    // bill held, so that the retry still sends the difference and not the whole amount.
    void aRefusedEditKeepsTheEditorAndItsRetrySendsTheDelta() {
        addTea(3);
        QVERIFY(save(saleRequest()));
        QVERIFY(loadForEdit(QStringLiteral("90001")));
        // The base is what the saved bill took, and the stock figures of the next saves are
        // counted from it.
        QCOMPARE(m_provider->editBaseQty().value(QStringLiteral("101")), dec("3"));
        row(101)->qtyController = QStringLiteral("5");
        // Cleared so that the comparison below sees this save alone, without the screens of the
        // first one.
        m_screens.log.clear();

        // The script serves one reply; the retry further down is answered by the server itself.
        QVERIFY(scriptSave(kToken, QStringLiteral("save"),
                           {{"status", false}, {"message", "Stock is locked for audit"}}));
        InvoiceAddRequest request = saleRequest();
        request.id = m_provider->editingBillId();
        QVERIFY(!save(request));
        QCOMPARE(m_notices->snacks(), QStringList{"Stock is locked for audit"});
        // The overlay is closed although the save failed, and the missing "after:" entry means
        // that the editor stayed open.
        QCOMPARE(m_screens.log, (QStringList{"overlay", "overlay closed"}));
        QVERIFY(!m_provider->isSavingBill());
        QCOMPARE(row(101)->qtyController, QStringLiteral("5"));
        // The edit is still tied to its bill; without that the retry would send all five pieces as
        // new.
        QCOMPARE(m_provider->editDeltaBillId(), QStringLiteral("90001"));
        // The refused save moved nothing: the three pieces of the first save are all that left.
        QCOMPARE(dump(stockMoved(kToken)), dump({{"101", -3}}));

        QVERIFY(save(request));
        // Five wanted less three held gives 2, and the server's total goes from -3 to -5.
        QCOMPARE(dump(productsOf(lastSave())[0]["stock_reduce_qty"]), QStringLiteral("2"));
        QCOMPARE(dump(stockMoved(kToken)), dump({{"101", -5}}));

        // Down to 1 of the 5: the difference goes back.
        QVERIFY(loadForEdit(QStringLiteral("90001")));
        row(101)->qtyController = QStringLiteral("1");
        // The request still carries id 90001. The reload made 5 the new base, so one piece gives 1
        // - 5 = -4.
        QVERIFY(save(request));
        QCOMPARE(dump(productsOf(lastSave())[0]["stock_reduce_qty"]), QStringLiteral("-4"));
        QCOMPARE(dump(stockMoved(kToken)), dump({{"101", -1}}));
    }

    void aLineTakenOutOfAnEditGivesItsStockBack() {
        addTea(2);
        m_provider->updateqty(102, true);
        QVERIFY(save(saleRequest()));
        QVERIFY(loadForEdit(QStringLiteral("90001")));
        // The soap leaves the cart, but the provider must remember that the bill held it, because
        // its stock has to be given back.
        m_provider->removeItemByProductId(102);
        InvoiceAddRequest request = saleRequest();
        request.id = m_provider->editingBillId();
        QVERIFY(save(request));
        const ordered_json sent = lastSave();
        QCOMPARE(productsOf(sent).size(), 1u);
        // The removed line travels in a field of its own, as JSON text. One soap was sold, so -1
        // takes that movement back, and the server's total for stock 102 returns to 0.
        QCOMPARE(QString::fromStdString(sent["fields"].value("removed_items", std::string())),
                 QStringLiteral(R"([{"stock_id":102,"stock_reduce_qty":-1}])"));
        QCOMPARE(dump(stockMoved(kToken)), dump({{"101", -2}, {"102", 0}}));
    }

    void aKilogramLineSurvivesLoadEditAndResave() {
        row(104)->qtyController = QStringLiteral("2.5");
        // Writing the quantity straight into the row does not recompute the sums, so it is done
        // here: 2.5 kg at 40 makes 100.
        m_provider->calulate_item_subtotal();
        QCOMPARE(m_provider->subtotal(), dec("100"));
        QVERIFY(save(saleRequest()));
        QCOMPARE(dump(productsOf(lastSave())[0]["stock_reduce_qty"]), QStringLiteral("2.5"));
        // 50 kg less 2.5 kg.
        QCOMPARE(row(104)->qty_on_hand, QStringLiteral("47.5"));

        QVERIFY(loadForEdit(QStringLiteral("90001")));
        // The load writes the quantity with two decimals, and it is sent back in that form. The
        // stock figure below is still 0, since 2.50 and 2.5 are the same amount.
        QCOMPARE(row(104)->qtyController, QStringLiteral("2.50"));
        QCOMPARE(m_provider->billItems().size(), 1);
        QCOMPARE(m_provider->subtotal(), dec("100"));
        InvoiceAddRequest request = saleRequest();
        request.id = m_provider->editingBillId();
        QVERIFY(save(request));
        const ordered_json line = productsOf(lastSave())[0];
        QCOMPARE(QString::fromStdString(line["quantity"].get<std::string>()),
                 QStringLiteral("2.50"));
        QCOMPARE(dump(line["stock_reduce_qty"]), QStringLiteral("0"));
        QCOMPARE(dump(stockMoved(kToken)), dump({{"104", -2.5}}));
    }

    // Pieces and a box of one stock in one bill stay two lines.
    void linesOfOneStockInTwoUnitsStayApart() {
        QVERIFY(scriptSave(kToken, QStringLiteral("getbill"), twoUnitBill()));
        QVERIFY(loadForEdit(QStringLiteral("4400")));
        const QList<StockRow> lines = m_provider->billItems();
        QCOMPARE(lines.size(), 2);
        // The stock list has six rows. The second line needs a row of its own to hold another unit
        // and quantity, which makes seven until the bill is saved.
        QCOMPARE(m_provider->stockList().size(), 7);
        // Both lines are added up in pieces under one stock id: 2 + 1 x 10.
        QCOMPARE(m_provider->editBaseQty().value(QStringLiteral("101")), dec("12"));
        QCOMPARE(m_provider->subtotal(), dec("580"));

        const QList<ordered_json> products = m_provider->productsForApi();
        QCOMPARE(products.size(), 2);
        // The box comes first, although the bill lists the pieces first. The quotes belong to the
        // quantity, which is a text.
        QCOMPARE(dump(products[0]["unit_id"]) + dump(products[0]["quantity"]), "2\"1\"");
        QCOMPARE(dump(products[1]["unit_id"]) + dump(products[1]["quantity"]), "1\"2\"");
        for (const ordered_json &line : products) {
            QCOMPARE(dump(line["stock_reduce_qty"]), QStringLiteral("0"));
        }
        // One box fewer: ten pieces go back, on that line.
        lines[0]->qtyController = QStringLiteral("0");
        const QList<ordered_json> fewer = m_provider->productsForApi();
        // A line with quantity 0 is not sent, so its difference has to go on the line that
        // remains: 2 pieces wanted less 12 held gives -10.
        QCOMPARE(fewer.size(), 1);
        QCOMPARE(dump(fewer[0]["stock_reduce_qty"]), QStringLiteral("-10"));

        // Puts the box back, so that the save below is an unchanged one.
        lines[0]->qtyController = QStringLiteral("1");
        InvoiceAddRequest request = saleRequest();
        request.id = m_provider->editingBillId();
        QVERIFY(save(request));
        QCOMPARE(m_provider->stockList().size(), 6);  // the second line's row is gone again
    }

    // A price typed on one line of a stock held in two units lands on that line only.
    void aTypedPriceGoesToItsOwnLineOfTwoUnits() {
        QVERIFY(scriptSave(kToken, QStringLiteral("getbill"), twoUnitBill()));
        QVERIFY(loadForEdit(QStringLiteral("4400")));
        const QList<StockRow> lines = m_provider->billItems();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0]->qtyController + QLatin1Char('/') + lines[1]->qtyController,
                 QStringLiteral("1/2"));  // the box, then the pieces
        // The index is the position in billItems(), so 1 means the line of pieces. Finding the
        // line by stock id could not tell it from the box.
        m_provider->updateSalePrice(1, QStringLiteral("45"));
        QCOMPARE(m_provider->priceText(*lines[1]), QStringLiteral("45"));
        QCOMPARE(m_provider->priceText(*lines[0]), QStringLiteral("480.00"));
        QCOMPARE(m_provider->subtotal(), dec("570"));  // 480 + 2 x 45
        m_provider->updateSalePrice(0, QStringLiteral("470"));
        QCOMPARE(m_provider->priceText(*lines[0]), QStringLiteral("470"));
        QCOMPARE(m_provider->priceText(*lines[1]), QStringLiteral("45"));
        // 470 for the box and 2 x 45 for the pieces.
        QCOMPARE(m_provider->subtotal(), dec("560"));
    }

    // A stock reload during an edit keeps both lines of a stock held in two units; when the
    // stock is gone, both are reported.
    void aReloadDuringAnEditKeepsEveryLine() {
        QVERIFY(scriptSave(kToken, QStringLiteral("getbill"), twoUnitBill()));
        QVERIFY(loadForEdit(QStringLiteral("4400")));
        const QList<StockRow> lines = m_provider->billItems();
        QVERIFY(loadCart(*m_provider, kToken));
        // Rows are compared by identity, so the reload has to keep the very rows the cart holds;
        // equal copies would not do.
        QCOMPARE(m_provider->billItems(), lines);
        QCOMPARE(m_provider->subtotal(), dec("580"));
        QCOMPARE(m_provider->stockList().size(), 7);
        QVERIFY(m_provider->cartRowsGone().isEmpty());
        QCOMPARE(m_provider->productsForApi().size(), 2);
        for (const ordered_json &line : m_provider->productsForApi()) {
            QCOMPARE(dump(line["stock_reduce_qty"]), QStringLiteral("0"));
        }

        ordered_json withoutTea = cartRows();
        // Tea is the first row of the catalogue, so removing the first entry takes away the stock
        // of both lines.
        withoutTea.erase(withoutTea.begin());
        QVERIFY(loadCart(*m_provider, kToken, withoutTea));
        // Both lines must be handed over as gone in their old order, so that the user can be told
        // what left the cart.
        QCOMPARE(m_provider->cartRowsGone(), lines);
        QVERIFY(m_provider->billItems().isEmpty());
    }

    void itemRowsMergeByStockAndUnit_data() {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("merged");  // stock_id, unit_id, qty, batches per line
        // The first two rows share stock 12 and unit 3 and add up to 1 + 2 = 3, the second
        // quantity being a text. Unit 5 stays a line of its own.
        QTest::newRow("two units of one stock")
            << R"([{"stock_id":12,"unit_id":3,"qty":1},{"stock_id":12,"unit_id":3,"qty":"2"},
                   {"stock_id":12,"unit_id":5,"qty":1}])"
            << R"([[12,3,3.0,0],[12,5,1.0,0]])";
        // The rows have no unit and differ only in their batch, so they become one line of 3 that
        // lists both batches.
        QTest::newRow("two batches of one line")
            << R"([{"stock_id":12,"qty":1,"batch_id":7,"batch_number":"B7","rate":10},
                   {"stock_id":12,"qty":2,"batch_id":8,"batch_number":"B8","rate":11}])"
            << R"([[12,null,3.0,2]])";
        // An id given as text or missing drops the row. An unreadable quantity does not: stock 4
        // stays, with 0.
        QTest::newRow("rows without a whole stock id are left out")
            << R"([{"stock_id":"12","qty":1},{"qty":1},{"stock_id":4,"qty":"x"}])"
            << R"([[4,null,0.0,0]])";
    }
    // Calls the grouping directly, without a provider or a server, and reduces each line to four
    // values so that a row of the table stays readable.
    void itemRowsMergeByStockAndUnit() {
        QFETCH(QString, rows);
        QFETCH(QString, merged);
        ordered_json got = ordered_json::array();
        for (const ordered_json &line :
             AddBusinesProvider::groupBillItemsByStockId(ordered_json::parse(rows.toStdString()))) {
            got.push_back(
                {line["stock_id"], line["unit_id"], line["qty"], line["inovicebatch"].size()});
        }
        QCOMPARE(dump(got), dump(ordered_json::parse(merged.toStdString())));
    }

    void aLoadedBillFillsTheCart_data() {
        QTest::addColumn<int>("billType");
        QTest::addColumn<int>("mode");
        QTest::newRow("sale return prices as a sale") << 2 << 1;
        QTest::newRow("purchase return prices as a purchase") << 4 << 3;
    }
    // A return is priced like the bill it reverses, so type 2 must end in mode 1 and type 4 in
    // mode 3; the rest of the bill loads the same way in both rows.
    void aLoadedBillFillsTheCart() {
        QFETCH(int, billType);
        QFETCH(int, mode);
        const ordered_json bill = {
            {"status", true},
            {"data",
             {{"bill",
               {{"id", 4500},
                {"bill_type", billType},
                {"balance_due_amount", 120},
                {"extra_charges",
                 ordered_json::parse(
                     R"([{"charge_name":"Packing","amount":"20","gst_pct":"5","gst_amount":1}])")},
                {"bill_items", ordered_json::parse(R"([
                   {"stock_id":102,"qty":2.0,"rate":100,"gst_pct":18},
                   {"stock_id":777,"product_name":"Bulk","qty":2.5,"rate":10},
                   {"stock_id":104,"unit_id":4,"unit_short_name":"kg","qty":1,"rate":40,"gst_pct":5}])")}}}}}};
        QVERIFY(scriptSave(kToken, QStringLiteral("getbill"), bill));
        m_provider->updateqty(101, true);  // left from before: the prefill empties the cart
        QVERIFY(loadForEdit(QStringLiteral("4500")));

        QList<std::optional<qint64>> order;
        for (const BillItem &line : m_provider->billItemRows()) {
            order << line.stock_id;
        }
        QCOMPARE(order, (QList<std::optional<qint64>>{777, 104, 102}));  // by rate: none, 5, 18
        QCOMPARE(m_provider->billMode(), mode);
        // The bill names no party, which the prefill takes as the walk-in customer.
        QVERIFY(m_provider->selectedParty()->isWalkInCustomer());
        QCOMPARE(row(101)->qtyController, QStringLiteral("0"));
        QCOMPARE(row(102)->qtyController, QStringLiteral("2"));
        // The bill stores rates before tax while the cart shows them with tax: 100 plus 18 % is
        // 118.00, and 40 plus 5 % in the next line is 42.00.
        QCOMPARE(m_provider->priceText(*row(102)), QStringLiteral("118.00"));
        QCOMPARE(m_provider->priceText(*row(104)), QStringLiteral("42.00"));
        // Stock 777 is not in the catalogue. The prefill builds a row from the bill line and puts
        // it at the top of both lists, as "Piece" and with the bill's rate as its price.
        const StockRow bulk = m_provider->stockList().first();
        QCOMPARE(bulk, m_provider->displayedStockList().first());
        QCOMPARE(bulk->stock_id, 777);
        QCOMPARE(bulk->qtyController, QStringLiteral("2.50"));
        QCOMPARE(bulk->unit_type, QStringLiteral("Piece"));
        QCOMPARE(bulk->CustomsalePrice, QStringLiteral("10.00"));
        QCOMPARE(m_provider->additionalCharges().size(), 1);
        // The saved rate arrives as text and is kept with the charge as a decimal; matching it to
        // a slab is left to the editor.
        QCOMPARE(m_provider->additionalCharges()[0].savedGstPct, dec("5"));

        // The payment is taken off the loaded bill's balance in place: 120 less 50 leaves 70.
        m_provider->update_due(dec("50"));
        QCOMPARE(m_provider->billDetails()->data->bill->balance_due_amount, dec("70"));
    }

    void aBillWithAPartyMakesItTheBillsParty() {
        // The bill has a party and no items at all; the load must still succeed and take over the
        // party's id and name.
        QVERIFY(scriptSave(kToken, QStringLiteral("getbill"),
                           {{"status", true},
                            {"data",
                             {{"bill",
                               {{"id", 4600},
                                {"bill_type", 3},
                                {"party_id", 57},
                                {"party_name", "Asha Traders"},
                                {"contact_number", "9876543210"},
                                {"bill_items", ordered_json::array()}}}}}}));
        QVERIFY(loadForEdit(QStringLiteral("4600")));
        QCOMPARE(m_provider->selectedParty()->id, 57);
        QCOMPARE(m_provider->selectedParty()->party_name, QStringLiteral("Asha Traders"));
    }

    void aRefusedLoadSaysWhyAndKeepsTheBillBefore() {
        QVERIFY(scriptSave(kToken, QStringLiteral("getbill"),
                           {{"status", false}, {"message", "Bill not found"}}));
        Outcome<bool> loaded;
        m_provider->getgetbill(QStringLiteral("4700"), nullptr, loaded.completion());
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.value, false);
        // A refused load must end the loading state too. The provider is new in each test, so no
        // bill was held before and none may appear.
        QVERIFY(!m_provider->billLoading());
        QVERIFY(!m_provider->billDetails());
        QVERIFY(m_notices->log().contains(QStringLiteral("notice:Bill not found")));
    }

    void oneSaveAtATime() {
        addTea(1);
        // The first save gets a scripted success. The second must be turned away by the provider,
        // so it needs no reply.
        QVERIFY(scriptSave(kToken, QStringLiteral("save"), {{"status", true}, {"data", 5}}));
        Outcome<bool> first;
        Outcome<bool> second;
        // Calls InvoiceAdd() directly, because save() would wait for the first to finish and the
        // two would never overlap.
        m_provider->InvoiceAdd(saleRequest(), nullptr, first.completion());
        // Set before the call returns, so a second press in the same moment is already refused.
        QVERIFY(m_provider->isSavingBill());
        m_provider->InvoiceAdd(saleRequest(), nullptr, second.completion());
        QVERIFY(first.wait() && second.wait());
        QCOMPARE(first.value, true);
        QCOMPARE(second.value, false);
        QCOMPARE(savesSeen(kToken).size(), 1u);
        QVERIFY(!m_provider->isSavingBill());
        // And an empty cart sends nothing.
        Outcome<bool> empty;
        // The first save succeeded and emptied the cart, so there is nothing left to send and the
        // number of saves stays at one.
        m_provider->InvoiceAdd(saleRequest(), nullptr, empty.completion());
        QVERIFY(empty.wait());
        QCOMPARE(empty.value, false);
        QCOMPARE(savesSeen(kToken).size(), 1u);
    }

    void anotherDeviceOfTheBusinessHearsOfTheSave() {
        SocketIoOptions options;
        // The watcher signs in with a token of its own, so the server sees it as a different
        // session from the one that saves.
        options.auth = [] { return ordered_json{{"token", "bill-save-watcher"}}; };
        SocketIoClient watcher(qEnvironmentVariable("TANDIRO_TEST_SERVER"), options);
        QList<ordered_json> heard;
        watcher.on(QStringLiteral("pos_update"), &m_panels,
                   [&heard](const ordered_json &args, const SocketAck &) { heard << args; });
        watcher.connect();
        QVERIFY(QTest::qWaitFor([&] { return watcher.connected(); }, 5000));
        Outcome<SocketAckReply> joined;
        // The watcher has to be in the business's group before the save, or the notice would go
        // out without it. Waiting for the acknowledgement makes sure of that order.
        watcher.emitWithAck(QStringLiteral("join_business"), ordered_json{{"businessid", "42"}},
                            nullptr, joined.completion());
        QVERIFY(joined.wait());

        addTea(1);
        QVERIFY(save(saleRequest()));
        QVERIFY(QTest::qWaitFor([&] { return !heard.isEmpty(); }, 5000));
        // An event arrives as a list of arguments; the notice is the first of them.
        const ordered_json notice = heard.first()[0];
        QCOMPARE(commontest::text(notice["action"]), QStringLiteral("invoice_update"));
        QCOMPARE(commontest::text(notice["businessid"]), kBusinessKey);
        QCOMPARE(commontest::text(notice["order_id"]), QStringLiteral("90001"));
        QVERIFY(!notice.contains("device_id"));
        watcher.disconnect();
    }
};

// The suite needs an event loop for HTTP and the socket but no windows, so it runs under a
// QCoreApplication.
QTEST_GUILESS_MAIN(BillSaveTest)
#include "test_bill_save.moc"
