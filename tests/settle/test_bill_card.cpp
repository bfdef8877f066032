/*
 * Checks bill cards at two levels. The data-driven tests turn a JSON row into an InvoiceBill and
 * compare the BillCardFace computed from it, with no window involved. The others show a card or a
 * card list in a Navigator, click the rectangle of a badge and wait for the panel, sheet or server
 * record that follows. Panels, the selected business and the registered screens live app-wide, so
 * the window and the panel stack are renewed around each test while sign-in happens once.
 */
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "billing/tables/BillEditorScreens.h"
#include "billview/settle/BillInvoiceCard.h"
#include "dashboard/DashboardLists.h"
#include "dues/screens/DuesScreens.h"
#include "dues/screens/PayRecovery.h"
#include "settle/SettleTestSupport.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenRegistry.h"

using namespace settletest;
using commontest::dump;
using Badge = BillInvoiceCard::Badge;

namespace {

// Used for sign-in, reset and seen alike; with differing tokens the test would look for its
// payment in another session's record.
const QString kToken = QStringLiteral("settle-card-test");

AddBusinesProvider *cardBusiness() {
    return appContainer().read(addBusinesProvider);
}

// A bill row as the bill list sends it; fields named in `with` replace the defaults.
InvoiceBill billRow(const ordered_json &with) {
    // The defaults describe a walk-in sale: no party, 400.00 in total, 250.00 paid and 150.00 due,
    // waiting for settlement. Many expected texts below rest on these numbers, so changing one
    // here changes several rows.
    ordered_json row{{"id", 4521},
                     {"order_id", "ORD-4521"},
                     {"invoice_prefix", "INV"},
                     {"invoice_id", "4521"},
                     {"bussiness_id", 4501},
                     {"bill_type", 1},
                     {"status", "1"},
                     {"invoice_date", "2024-05-01"},
                     {"total_amount", "400.00"},
                     {"last_paid_amount", "250.00"},
                     {"balance_due_amount", "150.00"},
                     {"party_id", nullptr},
                     {"party_name", nullptr},
                     {"contact_number", nullptr},
                     {"extra_data", nullptr},
                     {"need_settlement", 1},
                     {"last_payment_mode_id", 1}};
    // A key absent from the defaults is added, which is how payment_status gets into some rows.
    // Passing {} gives a null JSON value, which iterates as empty and leaves the defaults alone.
    for (auto it = with.begin(); it != with.end(); ++it) {
        row[it.key()] = it.value();
    }
    // A row that cannot be read becomes a default InvoiceBill, so a bad test row shows up as a
    // wrong face and not as a parse error.
    auto read = InvoiceBill::fromJson(row);
    return read ? read.value() : InvoiceBill{};
}

// The badges and tags a face shows, in the card's order.
QString shownOf(const BillCardFace &face) {
    // Joins the parts into one string so that a single comparison catches a missing, an extra and
    // a misplaced badge. The default row gives "#INV4521, Due: ₹150.00, rupee, view, edit".
    QStringList parts;
    if (!face.numberText.isEmpty()) {
        parts << face.numberText;
    }
    if (face.draft) {
        parts << QStringLiteral("Draft / Estimate");
    }
    if (face.cancel) {
        parts << QStringLiteral("Cancel");
    }
    if (!face.dueText.isEmpty()) {
        parts << face.dueText;
    }
    for (auto [on, name] : {std::pair{face.rupee, "rupee"}, std::pair{face.view, "view"},
                            std::pair{face.edit, "edit"}, std::pair{face.pay, "pay"}}) {
        if (on) {
            parts << QString::fromLatin1(name);
        }
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// Qt Test runs initTestCase once, then init and cleanup around every test function and every data
// row. A slot whose name ends in _data supplies the rows for the slot of the same name without
// that ending.
class BillCardTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the window and, through Qt parenting, the pages and cards built in it. Card pointers
    // from showCard are therefore valid only until cleanup.
    std::unique_ptr<Navigator> m_nav;
    // One entry for each editor the fakes have built, in order, so its size counts how often an
    // editor was really opened.
    QList<BillEditorArgs> m_editorArgs;

    // Pushes a page holding one card and returns that card. The builder writes to a local through
    // a reference, so this relies on pushPage running it before it returns. The bill is captured
    // by copy.
    BillInvoiceCard *showCard(const InvoiceBill &bill) {
        BillInvoiceCard *card = nullptr;
        m_nav->pushPage(QStringLiteral("/"), [&card, bill](QWidget *parent) {
            auto *page = new QWidget(parent);
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(12, 12, 12, 12);
            card = new BillInvoiceCard(bill, page);
            column->addWidget(card);
            // The stretch takes the spare height, leaving the card at the top instead of spread
            // over the page.
            column->addStretch(1);
            return page;
        });
        // Badge rectangles are worked out from the card's geometry, so the layout has to settle
        // before a test clicks on one.
        if (card != nullptr) {
            (void)widgetwaits::laidOut(card);
        }
        return card;
    }

    // The rectangle is in the widget's own coordinates. A failed QVERIFY here marks the test as
    // failed but returns only from this helper; the calling test carries on.
    static void tap(QWidget *widget, const QRect &rect) {
        QVERIFY(!rect.isEmpty());
        QTest::mouseClick(widget, Qt::LeftButton, {}, rect.center());
    }

private Q_SLOTS:
    void initTestCase() {
        // signIn writes the preferences file into this directory, so it has to exist first.
        QVERIFY(m_dir.isValid());
        signIn(m_dir, kToken);
        // Fakes of the three editors other issues bring, recording what they are given.
        const auto fake = [this](const char *name) {
            // The name is captured as a bare pointer and read when an editor is opened, long after
            // this slot has returned. That works because the callers pass string literals; a
            // temporary buffer would dangle.
            return [this, name](const BillEditorArgs &args) -> QWidget * {
                m_editorArgs << args;
                return new PlaceholderPage(QString::fromLatin1(name));
            };
        };
        // The purchase editor is deliberately absent from these registrations:
        // unregisteredEditorIsAFault needs it to have no builder.
        ScreenRegistry::add<ScreenKey::SaleReturnCreateBill>(fake("fake sale return"));
        ScreenRegistry::add<ScreenKey::PurchaseReturnCreateBill>(fake("fake purchase return"));
        ScreenRegistry::add<ScreenKey::InvoiceCreateBill>(fake("fake sale"));
    }

    void init() {
        // The settlement test reads the first walk-in record, so records of earlier tests under
        // this token must not remain.
        reset(kToken);
        m_editorArgs.clear();
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(460, 700);
        m_nav->show();
        // Clicks and drawing checks need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }

    void cleanup() {
        m_nav.reset();
        // The panel provider outlives the window. Pages left on its stack would upset the next
        // test's checks of the stack size and top page.
        panels()->reset();
    }

    // Tags and badges per state and kind. The rupee badge is offered only for a
    // published bill with something due, and settles what is due.
    void faces_data() {
        QTest::addColumn<QString>("with");  // JSON replacing fields of the default walk-in row
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("settles");
        // With need_settlement 2 the pay badge takes the place of the rupee badge. The due is
        // padded to ₹120.50 for display, while the amount to settle is compared as a number.
        QTest::newRow("published, due collected later")
            << R"({"balance_due_amount":"120.5","need_settlement":2,"party_id":5,"party_name":"Asha"})"
            << "#INV4521, Due: ₹120.50, view, edit, pay"
            << "Total: ₹400.00"
            << "120.5";
        QTest::newRow("walk-in waiting for settlement")
            << "{}"
            << "#INV4521, Due: ₹150.00, rupee, view, edit"
            << "Total: ₹400.00"
            << "150.00";
        // Differs from the default row only in having a party, and that alone removes the rupee
        // badge.
        QTest::newRow("party's bill waiting for settlement") << R"({"party_id":77})"
                                                             << "#INV4521, Due: ₹150.00, view, edit"
                                                             << "Total: ₹400.00"
                                                             << "150.00";
        // Drafts and cancelled bills show a single tag, without number, due or badges, yet the
        // face still carries 150.00 as the amount to settle.
        QTest::newRow("draft") << R"({"status":"2"})"
                               << "Draft / Estimate"
                               << "Total: ₹400.00"
                               << "150.00";
        QTest::newRow("cancelled") << R"({"status":"3"})"
                                   << "Cancel"
                                   << "Total: ₹400.00"
                                   << "150.00";
        // With nothing due, the rupee and edit badges go along with the Due text; only view is
        // left.
        QTest::newRow("walk-in settled") << R"({"balance_due_amount":"0.00"})"
                                         << "#INV4521, view"
                                         << "Total: ₹400.00"
                                         << "0.00";
        // A purchase shows 250.00, the row's last_paid_amount, as its total and not the 400.00 of
        // total_amount.
        QTest::newRow("purchase") << R"({"bill_type":3})"
                                  << "#INV4521, Due: ₹150.00, rupee, view, edit"
                                  << "Total: ₹250.00"
                                  << "150.00";
        // A sale return hides the Due text and the rupee badge although its amount to settle is
        // still 150.00.
        QTest::newRow("sale return") << R"({"bill_type":2})"
                                     << "#INV4521, view, edit"
                                     << "Total: ₹400.00"
                                     << "150.00";
        // A table name in extra_data takes the edit badge away; the rest matches the default row.
        QTest::newRow("table bill") << R"({"extra_data":{"table_name":"T4"}})"
                                    << "#INV4521, Due: ₹150.00, rupee, view"
                                    << "Total: ₹400.00"
                                    << "150.00";
        // Without a payment_status, an unreadable due counts as nothing due. Compare the next two
        // rows, where the status says that the bill is unpaid.
        QTest::newRow("unreadable due") << R"({"balance_due_amount":"abc","need_settlement":2})"
                                        << "#INV4521, view"
                                        << "Total: ₹400.00"
                                        << "0";
        // An amount the card cannot read is no 0.00; an unpaid bill keeps its Due badge.
        QTest::newRow("unreadable due of an unpaid bill")
            << R"({"balance_due_amount":"abc","payment_status":"Partial","need_settlement":2})"
            << "#INV4521, Due, view, edit, pay"
            << "Total: ₹400.00"
            << "0";
        // The status is lower case here and the due is null. need_settlement is still 1, but with
        // no readable amount to settle the rupee badge is not offered.
        QTest::newRow("unreadable due of a walk-in bill")
            << R"({"balance_due_amount":null,"payment_status":"due"})"
            << "#INV4521, Due, view, edit"
            << "Total: ₹400.00"
            << "0";
        // A missing or unreadable total becomes a dash, so it cannot be mistaken for a bill of
        // zero.
        QTest::newRow("no total") << R"({"total_amount":null})"
                                  << "#INV4521, Due: ₹150.00, rupee, view, edit"
                                  << "Total: —"
                                  << "150.00";
        QTest::newRow("unreadable total") << R"({"total_amount":"twelve hundred"})"
                                          << "#INV4521, Due: ₹150.00, rupee, view, edit"
                                          << "Total: —"
                                          << "150.00";
    }
    void faces() {
        QFETCH(QString, with);
        QFETCH(QString, shown);
        QFETCH(QString, total);
        QFETCH(QString, settles);
        const BillCardFace face =
            BillInvoiceCard::faceOf(billRow(ordered_json::parse(with.toStdString())));
        QCOMPARE(shownOf(face), shown);
        QCOMPARE(face.totalText, total);
        // The parse result is dereferenced unchecked, so every value in the settles column has to
        // be a valid decimal.
        QCOMPARE(face.settleAmount, *Decimal::parse(settles));
    }

    void partyLines_data() {
        // The column holds JSON text so that a row can tell an empty name from a null one. A plain
        // string column could not express both.
        QTest::addColumn<QString>("name");  // JSON
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QString>("line");
        // The line keeps just the first word in capitals, and the avatar its first letter.
        QTest::newRow("named") << R"("Green Leaf Traders")"
                               << "G"
                               << "GREEN";
        // Empty and null names share the same line but not the avatar: the whole fallback name
        // here, its first letter for null.
        QTest::newRow("empty") << R"("")"
                               << "Walk In Customer"
                               << "WALK IN CUSTOMER";
        QTest::newRow("missing") << "null"
                                 << "W"
                                 << "WALK IN CUSTOMER";
    }
    void partyLines() {
        QFETCH(QString, name);
        QFETCH(QString, avatar);
        QFETCH(QString, line);
        const BillCardFace face = BillInvoiceCard::faceOf(
            billRow(ordered_json{{"party_name", ordered_json::parse(name.toStdString())}}));
        QCOMPARE(face.avatar, avatar);
        QCOMPARE(face.nameLine, line);
    }

    // The edit badge loads the bill and opens the editor of its kind, under its class name,
    // with the id the prefill recorded.
    void editOpensTheEditorOfTheBillKind_data() {
        QTest::addColumn<QString>("orderId");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("screen");
        // The card's row keeps bill_type 1 in all three cases and only the order id changes. The
        // expected editor therefore has to follow from the bill loaded for that id, not from the
        // row on the card.
        QTest::newRow("sale") << "ORD-4521"
                              << "InvoiceCreateBill"
                              << "fake sale";
        QTest::newRow("sale return") << "ORD-4525"
                                     << "SaleReturnCreateBill"
                                     << "fake sale return";
        QTest::newRow("purchase return") << "ORD-4524"
                                         << "PurchaseReturnCreateBill"
                                         << "fake purchase return";
    }
    void editOpensTheEditorOfTheBillKind() {
        QFETCH(QString, orderId);
        QFETCH(QString, page);
        QFETCH(QString, screen);
        BillInvoiceCard *card =
            showCard(billRow(ordered_json{{"order_id", orderId.toStdString()}}));
        tap(card, card->badgeRect(Badge::edit));
        // Checked straight after the click, without waiting: the flag must already be up when the
        // second tap arrives, or both taps would start a load.
        QVERIFY(card->actions()->openingEditor());
        tap(card, card->badgeRect(Badge::edit));  // a second tap while it opens
        QTRY_COMPARE(topPanelName(), page);
        // One page and one recorded set of arguments together show that the second tap was
        // dropped.
        QCOMPARE(panels()->stack().size(), 1);
        QCOMPARE(qobject_cast<PlaceholderPage *>(panels()->current()->screen.data())->name(),
                 screen);
        QCOMPARE(m_editorArgs.size(), 1);
        QVERIFY(m_editorArgs.first().isEdit);
        // Two absent ids would also compare equal, so the check for a value that follows is needed
        // to give this one meaning.
        QCOMPARE(m_editorArgs.first().orderId, cardBusiness()->editingBillId());
        QVERIFY(m_editorArgs.first().orderId.has_value());
        // Closing the editor lets the badge work again.
        panels()->pop();
        QTRY_VERIFY(!card->actions()->openingEditor());
    }

    // A save leaves the editor under the pages it opens; the badge must open the editor
    // again for a second and a third edit, while a tap with the editor on top does nothing.
    void editBadgeOpensTheEditorAfterEachSave() {
        BillInvoiceCard *card = showCard(billRow({}));
        for (int edit = 1; edit <= 3; ++edit) {
            tap(card, card->badgeRect(Badge::edit));
            // The recorded count has to reach 1, 2 and 3. This proves that a new editor was built
            // each time and that an older one was not merely brought back to the top.
            QTRY_COMPARE(m_editorArgs.size(), edit);
            QTRY_COMPARE(topPanelName(), QStringLiteral("InvoiceCreateBill"));
            // What a save opens on top of the editor.
            panels()->push(QStringLiteral("NewInvoiceDashboard"),
                           new PlaceholderPage(QStringLiteral("entry")));
            panels()->push(QStringLiteral("BillInvoiceScreen"),
                           new PlaceholderPage(QStringLiteral("view")));
            QCOMPARE(topPanelName(), QStringLiteral("BillInvoiceScreen"));
        }
        // Each of the three rounds leaves an editor and the two pages above it, so 3 x 3 = 9.
        QCOMPARE(panels()->stack().size(), 9);
        // Back on the last editor, a tap starts no load.
        panels()->pop();
        panels()->pop();
        QCOMPARE(topPanelName(), QStringLiteral("InvoiceCreateBill"));
        tap(card, card->badgeRect(Badge::edit));
        QVERIFY(!card->actions()->openingEditor());
        // Clears all three editors in one go, without popping them one by one. The card's actions
        // must notice that too, or editorOpen would stay set.
        panels()->reset();
        QTRY_VERIFY(!card->actions()->editorOpen());
    }

    // An editor nobody registered opens the page that says so, under its name.
    void unregisteredEditorIsAFault() {
        // Kind 3 is the purchase of the faces table. The editor is built directly, with no card,
        // load or panel involved.
        const BillEditorPage editor = makeBillEditor(3, BillEditorArgs{true, QStringLiteral("1")});
        QCOMPARE(editor.pageName, QStringLiteral("PurchaseInvoiceCreateBill"));
        auto *placeholder = qobject_cast<PlaceholderPage *>(editor.screen);
        QVERIFY(placeholder);
        QCOMPARE(placeholder->name(), QStringLiteral("PurchaseInvoiceCreateBill"));
        QVERIFY(placeholder->property("unregistered").toBool());
        // The screen was never pushed to a panel, so nothing else has taken it over and the test
        // deletes it.
        delete editor.screen;
    }

    // Two quick taps on the view badge open one bill view; once it is closed the badge
    // opens it again.
    void viewBadgeOpensOneBillView() {
        BillInvoiceCard *card = showCard(billRow({}));
        tap(card, card->badgeRect(Badge::view));
        tap(card, card->badgeRect(Badge::view));
        QTRY_COMPARE(topPanelName(), QStringLiteral("BillInvoiceScreen"));
        QCOMPARE(panels()->stack().size(), 1);
        panels()->pop();
        // The badge ignores taps while this flag is up, so the next tap has to wait until it has
        // dropped.
        QTRY_VERIFY(!card->actions()->openingInvoice());
        tap(card, card->badgeRect(Badge::view));
        // The pop emptied the stack, so a size of 1 means that a second view was opened.
        QTRY_COMPARE(panels()->stack().size(), 1);
    }

    // A walk-in bill of 400 with 250 paid is settled for its 150 due over the account it
    // was last paid with; the bill list is loaded again afterwards and shows it settled.
    void walkInBillIsSettledForItsBalance() {
        cardBusiness()->refreshInvoiceList(kBusiness);
        // Waits for both conditions, since the list is empty before the first load and may be
        // filled while a load is still running.
        QTRY_VERIFY(!cardBusiness()->billList().isEmpty() && !cardBusiness()->billListLoading());
        BillCardsView *list = nullptr;
        m_nav->pushPage(QStringLiteral("/"), [&list](QWidget *parent) {
            auto *page = new QWidget(parent);
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(12, 12, 12, 12);
            list = new BillCardsView(page);
            column->addWidget(list);
            column->addStretch(1);
            return page;
        });
        list->setBills(cardBusiness()->billList(), cardBusiness()->billList().size());
        QVERIFY(widgetwaits::drawn(list));
        // The picture is only for looking at; no check depends on whether it could be saved.
        m_nav->grab().save(QStringLiteral("bill_cards.png"));

        // The click goes to the list widget itself, so the badge rectangle is worked out from the
        // first card's rectangle within the list and the face shown there.
        const QRect rupee =
            BillInvoiceCard::badgeRect(list->cardRect(0), list->faceAt(0), Badge::rupee);
        tap(list, rupee);
        SettleBillSheet *sheet = openSheet(m_nav.get());
        QVERIFY(sheet);
        QCOMPARE(sheet->findChild<QLabel *>(QStringLiteral("settleDue"))->text(),
                 QStringLiteral("Amount due: ₹150"));
        // Account 1 is filled in with the whole balance before anything is typed: 400 less the 250
        // paid.
        QCOMPARE(amountOf(sheet, 1)->text(), QStringLiteral("150"));
        QTest::mouseClick(sheet->settleButton(), Qt::LeftButton);
        QVERIFY(confirm(m_nav.get()));
        // Each poll asks the server again. Until a payment is recorded, indexing the missing key
        // gives a null value, which counts as empty, so the wait simply goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!seen(kToken)["walkin"].empty(), 5000);
        const ordered_json fields = seen(kToken)["walkin"][0];
        QCOMPARE(commontest::text(fields["bill_id"]), QStringLiteral("4521"));
        QCOMPARE(commontest::text(fields["business_id"]), kBusiness);
        QCOMPARE(commontest::text(fields["payments[0][payment_mode_id]"]), QStringLiteral("1"));
        QCOMPARE(commontest::text(fields["payments[0][amount]"]), QStringLiteral("150"));
        // The payment must travel as flat form fields with an index in their names, not as one
        // nested payments value, and without a utr entry for this account.
        QVERIFY(!fields.contains("payments") && !fields.contains("payments[0][utr]"));
        QTRY_VERIFY(m_nav->findChild<SettleBillSheet *>() == nullptr);
        // The list may be empty or loading while it refreshes, so both are tested before first()
        // is called.
        QTRY_VERIFY(!cardBusiness()->billListLoading() && !cardBusiness()->billList().isEmpty() &&
                    cardBusiness()->billList().first().balance_due_amount ==
                        QStringLiteral("0.00"));
    }

    // Pay opens the dues collection sheet, locked to the card's bill.
    void payOpensTheDuesCollection() {
        // signIn registers the settle screens only, so the dues screens are added here before the
        // badge needs them.
        DuesScreens::registerDuesScreens();
        BillInvoiceCard *card = showCard(billRow(
            ordered_json{{"need_settlement", 2}, {"party_id", 77}, {"party_name", "Asha"}}));
        tap(card, card->badgeRect(Badge::pay));
        PayRecovery *sheet = nullptr;
        // The lookup is assigned inside the condition so that every retry searches again; the
        // sheet appears some time after the tap.
        QTRY_VERIFY((sheet = m_nav->findChild<PayRecovery *>()) != nullptr);
        QVERIFY(sheet->details()->isLocked());
        QCOMPARE(sheet->details()->selectedInvoices().value(0).value("id", 0), 4521);
        // Waited for, as the amount may be filled in after the sheet appears. Unlike the settle
        // sheet's "₹150", this text keeps two decimals.
        QTRY_COMPARE(sheet->findChild<QLabel *>(QStringLiteral("dueAmount"))->text(),
                     QStringLiteral("\u20B9150.00"));
        QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("cancelCollection")),
                          Qt::LeftButton);
        QTRY_VERIFY(m_nav->findChild<PayRecovery *>() == nullptr);
    }

    // An empty id must leave no icon and no gap: the row is hidden and its maximum size is 0 by 0.
    // The second row shows that an id alone brings the icon back.
    void actionsRowTakesNoSpaceWithoutId() {
        BillActionsRow empty(QString{});
        QVERIFY(empty._icon() == nullptr);
        QVERIFY(empty.isHidden());
        QCOMPARE(empty.maximumSize(), QSize(0, 0));
        BillActionsRow row(QStringLiteral("ORD-4521"));
        QVERIFY(row._icon() != nullptr);
    }
};

// Supplies main with a QApplication, which the widgets here need. The class with Q_OBJECT is
// defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(BillCardTest)
#include "test_bill_card.moc"
