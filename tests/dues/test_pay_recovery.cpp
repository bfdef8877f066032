/*
 * Drives the payment sheet with simulated clicks and key presses in one real window, then checks
 * both what the widgets show and what the server recorded. The window, navigator and app services
 * are built once; before each test the payment methods are loaded and a new notice recorder
 * starts, and after each test the pages, timeout and server state are put back. A test reaches the
 * sheet through the panel stack and the ledger, fills it in through the helpers and saves.
 * Scripted replies and recorded requests are mostly tied together by m_token, so the session must
 * carry that token before any request goes out.
 */
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <QClipboard>
#include <QGuiApplication>
#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "components/ChoiceList.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/TextEditingController.h"
#include "components/WindowOverlay.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/HttpClientFactory.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "dashboard/DashboardLists.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "dues/screens/DuesScreens.h"
#include "dues/screens/PayRecovery.h"
#include "dues/screens/RecoveryDashboard.h"
#include "dues/screens/RecoveryPaymentHistory.h"
#include "dues/screens/SaleRecoveryPage.h"
#include "home/HomeRoutes.h"
#include "parties/PartyListScreen.h"
#include "shared/BillsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "shared/MachineZone.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenNotices.h"
#include "ui/ScreenRegistry.h"

using billstest::queryOf;
using nlohmann::ordered_json;

namespace {

// A missing root or label yields a marker carrying the name, such as "<missing dueAmount>", so a
// failed comparison says which label was absent instead of crashing or showing an empty string.
QString labelText(QWidget *root, const QString &name) {
    auto *label = root ? root->findChild<QLabel *>(name) : nullptr;
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

}  // namespace

// The dues collection sheet opened from the ledger, filled in and saved against the test
// server, which checks the requests as exact JSON.
class PayRecoveryTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    // Built in initTestCase with m_window as its parent, which owns it. The tests share this one
    // navigator, so each must leave it with just the root page; closeTop() sees to that.
    Navigator *m_navigator = nullptr;
    // Made unique for each run. Scripts, faults and recorded requests are looked up by it, so the
    // request counts the tests compare do not include those of another run.
    QString m_token;

    // Both providers are read from the app's global container on each call instead of being kept
    // here, so the tests work on the container's own state.
    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }

    // TANDIRO_DUES_SHOTS must be a string literal defined at build time, since it is joined to "/"
    // by literal concatenation. The window has to be laid out first, or the picture would show a
    // half-arranged sheet. A failed QVERIFY in a helper like this one marks the test failed but
    // returns from the helper alone; the calling test runs on.
    void shot(const QString &name) {
        QVERIFY(widgetwaits::laidOut(&m_window));
        QDir().mkpath(QStringLiteral(TANDIRO_DUES_SHOTS));
        QVERIFY(m_window.grab().save(QStringLiteral(TANDIRO_DUES_SHOTS "/") + name + ".png"));
    }

    // What the panel stack just got, shown in a page of its own the way the detail pane
    // would show it.
    RecoveryDashboard *showPanelTop() {
        // An empty panel stack, or a top screen of another type, gives null, and the callers check
        // for it before they touch the ledger.
        if (!panel()->current()) {
            return nullptr;
        }
        auto *screen = qobject_cast<RecoveryDashboard *>(panel()->current()->screen.data());
        if (screen == nullptr) {
            return nullptr;
        }
        // The builder hands over the screen the panel already created and does not make a second
        // one, so the page shown and the panel's current entry are the same object. The result of
        // the wait is dropped: callers find out about an unready ledger through their own layout
        // checks.
        m_navigator->pushPage(QStringLiteral("ledger"), [screen](QWidget *) { return screen; });
        (void)QTest::qWaitFor([screen] { return screen->isVisible(); }, 3000);
        return screen;
    }

    // Takes the route the app takes: the screen is made by the registry from its key, pushed on
    // the panel stack and then shown. The party carries just an id, a name and a contact number,
    // so the amounts on the ledger come from what is loaded for that id. Needs
    // registerAppScreens() to have run.
    RecoveryDashboard *openLedger(qint64 id, const QString &name, const QString &contact) {
        DuePartyListDatum party;
        party.id = id;
        party.party_name = name;
        party.contact_number = contact;
        panel()->push(QStringLiteral("RecoveryDashboard"),
                      ScreenRegistry::make(ScreenKey::RecoveryDashboard{party}, "test"));
        return showPanelTop();
    }

    // Puts the navigator back to its root page and empties the panel. The count check keeps the
    // root page pushed in initTestCase, so calling this after a test that never opened a ledger
    // pops nothing. The queued work runs last, so that what the pop and the reset posted is done
    // before the next test starts.
    void closeTop() {
        if (m_navigator->count() > 1) {
            m_navigator->pop();
        }
        panel()->reset();
        widgetwaits::runQueued();
    }

    // Replaced for each test, so a snack found in it was shown during the current test and not
    // left over from an earlier one.
    std::unique_ptr<commontest::ScreenRecorder> m_notices;

    // Keeps the order of the bills, which the tests compare too. A bill without an order_id adds
    // an empty string, so the result still has one entry per bill.
    static QStringList orderIds(const QList<ordered_json> &bills) {
        QStringList ids;
        for (const ordered_json &bill : bills) {
            ids << QString::fromStdString(bill.value("order_id", std::string()));
        }
        return ids;
    }

    // Waits in two steps, first for the sheet to exist and then for its form to be visible with a
    // date filled in, because clicking before the form has set itself up would race with its
    // loading. The pointer is assigned inside the wait condition, so it holds the sheet as soon as
    // the wait ends. Null means there was no sheet or the layout did not settle.
    PayRecoveryDetails *waitForm() {
        PayRecovery *sheet = nullptr;
        (void)QTest::qWaitFor(
            [&] { return (sheet = m_navigator->findChild<PayRecovery *>()) != nullptr; }, 5000);
        if (sheet == nullptr) {
            return nullptr;
        }
        PayRecoveryDetails *form = sheet->details();
        (void)QTest::qWaitFor(
            [form] { return form->isVisible() && !form->dateController()->text().isEmpty(); },
            8000);
        return widgetwaits::laidOut(form) ? form : nullptr;
    }

    // Party 671 is the common starting point: its dues are A-1 with 300, B-1 with 200.50 and C-1
    // with 100, at picker rows 0, 1 and 2. The ledger must be laid out first, since the click is
    // aimed at the middle of the button's rectangle. Null means that the ledger or the form did
    // not come up.
    PayRecoveryDetails *openCollect() {
        RecoveryDashboard *ledger = openLedger(671, QStringLiteral("Anand"), QStringLiteral("96"));
        if (ledger == nullptr || !widgetwaits::laidOut(ledger)) {
            return nullptr;
        }
        auto *collect = ledger->findChild<QWidget *>(QStringLiteral("collectButton"));
        QTest::mouseClick(collect, Qt::LeftButton, {}, collect->rect().center());
        return waitForm();
    }

    // Opens the picker's list, taps the rows, closes it.
    void pick(PayRecoveryDetails *form, const QList<int> &rows) {
        // A tap toggles a row: the same call that selects a bill takes it out again when the bill
        // is already selected, and partialFailureThenRetry relies on this. The row numbers are
        // positions in the picker's list, not bill ids. A locked form has no picker, so this is
        // for the open form.
        AllDropdownTrigger *picker = form->invoicePicker();
        QVERIFY(picker);
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->rect().center());
        QTRY_VERIFY(picker->inlineRows() != nullptr);
        for (int row : rows) {
            // The rectangle is read again for each row and after the previous tap's queued work,
            // so a list that moved is still hit in the right place. The click goes to the viewport
            // because that is the widget whose coordinates the rectangle is used in.
            const QRect r = picker->inlineRows()->rowRect(row);
            QVERIFY(r.isValid());
            QTest::mouseClick(picker->inlineRows()->viewport(), Qt::LeftButton, {}, r.center());
            widgetwaits::runQueued();
        }
        picker->inlineList()->close();
        widgetwaits::runQueued();
    }

    // Each method row holds fields with the same object names, so the search starts from the row
    // named after the account, not from the form. Null means that the row or the field is not
    // there; cash rows, for example, have no methodUtr.
    QWidget *methodField(PayRecoveryDetails *form, qint64 account, const char *name) {
        QWidget *row = form->findChild<QWidget *>(QStringLiteral("methodRow:%1").arg(account));
        return row ? row->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
    }

    // The field's editor, scrolled into the sheet's view: a click outside the sheet closes it.
    static FieldEditor *editorIn(QWidget *field) {
        // A null field gives a null editor, so the result of methodField() can be passed straight
        // in and checked once by the caller.
        FieldEditor *editor = field ? field->findChild<FieldEditor *>() : nullptr;
        for (QWidget *up = field; editor && up; up = up->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                // The nearest scroll area above the field is the one moved, with a margin of 10
                // pixels. Layouts are applied at once so that the caller's click uses the position
                // after scrolling.
                scroll->ensureWidgetVisible(editor, 10, 10);
                widgetwaits::applyLayouts();
                break;
            }
        }
        return editor;
    }

    // A real click is used instead of setting the focus in code, because the form reacts to the
    // field gaining focus: an empty amount is then filled with what is still to be paid.
    void focusAmount(PayRecoveryDetails *form, qint64 account) {
        FieldEditor *editor = editorIn(methodField(form, account, "methodAmount"));
        QVERIFY(editor);
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
        widgetwaits::runQueued();
    }

    // Clicks into the field, clears what the focus filled in, types text.
    void typeAmount(PayRecoveryDetails *form, qint64 account, const QString &text) {
        focusAmount(form, account);
        // The editor is looked up again after the click and its queued work instead of being kept
        // from before, and the lookup also scrolls it back into view.
        FieldEditor *editor = editorIn(methodField(form, account, "methodAmount"));
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        // An empty text leaves the field cleared, which is how a test takes a method out of the
        // payment again after the click has filled in the remainder.
        if (!text.isEmpty()) {
            QTest::keyClicks(editor, text);
        }
        // Compares with the exact text typed, so pass an amount the field leaves as it is. Text
        // that it would reformat or refuse makes this check fail.
        QTRY_COMPARE(form->amountController(account)->text(), text);
    }

    // Does not clear the field first and does not check the result, unlike typeAmount(). It suits
    // an empty field whose content may be changed on the way, such as the reference, typed as
    // "utr9" and sent as "UTR9".
    void typeInto(QWidget *field, const QString &text) {
        FieldEditor *editor = editorIn(field);
        QVERIFY(editor);
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
        QTest::keyClicks(editor, text);
        widgetwaits::runQueued();
    }

    // Works for buttons inside and outside the sheet. If an ancestor is named collectScroll, the
    // widget is first scrolled into view; otherwise, as with the ledger's own buttons, the loop
    // runs out and the click is made where the widget stands.
    static void click(QWidget *widget) {
        QVERIFY(widget);
        for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (up->objectName() == QLatin1String("collectScroll")) {
                qobject_cast<QScrollArea *>(up)->ensureWidgetVisible(widget, 10, 10);
                widgetwaits::applyLayouts();
                break;
            }
        }
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        widgetwaits::runQueued();
    }

private Q_SLOTS:
    // Runs once before the tests, and the order matters. Preferences are cleared before the token
    // and device id are stored, or those would be wiped; the token is set before the first request
    // that depends on it; and the screens are registered before any test asks the registry for
    // one.
    void initTestCase() {
        PrefStore::init();
        PrefStore::clear();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        installNoticePresenter();
        bool english = false;
        // The language is loaded asynchronously, and the tests compare English labels and notices
        // word for word, so nothing goes on until the completion has run.
        TranslationProvider::instance().changeLanguage(
            QStringLiteral("en"), nullptr, Completion<>([&english] { english = true; }));
        QVERIFY(QTest::qWaitFor([&english] { return english; }, 5000));
        registerAppScreens();
        connectSettingsProvider(appContainer());
        installHomeServices();
        m_token = QStringLiteral("collect-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(QStringLiteral("ledger-device"));
        QVERIFY(
            businesstest::script(m_token, QStringLiteral("my_bussinesses"),
                                 {.fixture = QStringLiteral("more/businesses.json"), .times = 0}));
        // A fixed size keeps the layout, and with it the scrolling and the screenshots, the same
        // from run to run.
        m_window.resize(1280, 760);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        // Giving this navigator the global key lets code that navigates through navigatorKey reach
        // this window.
        m_navigator->setKey(navigatorKey);
        layout->addWidget(m_navigator);
        // The root page stays in place for the whole run; closeTop() stops popping when just this
        // one is left.
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Splashsreen"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        bool done = false;
        // The wait is for the call to end, not for it to succeed: the completion's bool is
        // ignored, so a failed load of the businesses would show up later, in a test.
        business()->MyBusineesList(nullptr, false, {},
                                   Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        // A clock that moves by 1,000,000 at each reading: 1,000,000, then 2,000,000, and so on.
        // Two readings are never equal or close together, however quickly the tests push one
        // screen after another, so the panel's behaviour does not hang on the speed of the
        // machine.
        panel()->setClock([] {
            static std::int64_t now = 0;
            return now += 1'000'000;
        });
    }

    // Qt Test calls this after each test, failed ones included. That is why the timeout is put
    // back here as well as in the tests that shorten it: a test that fails midway would otherwise
    // leave its 700 ms to the next one. The screens are closed before the recorder goes and before
    // the server's state for the token is reset.
    void cleanup() {
        HttpClientFactory::jsonClient().setTransferTimeout(HttpTimeouts::json);
        closeTop();
        m_notices.reset();
        billstest::reset(m_token);
        // A fault a failed test did not use up would take the next test's write.
        commontest::call(HttpMethod::post, QStringLiteral("test/faults/reset"),
                         {{"token", m_token.toStdString()}});
    }

    // Loads the payment methods anew before each test, since the sheet's method rows (1, 9, 21,
    // 22, 41) are what the tests look up. The reply is scripted under the key "735", not under
    // m_token. The recorder is made last, so notices from this loading are not among those a test
    // looks at.
    void init() {
        QVERIFY(commontest::script(QStringLiteral("735"), QStringLiteral("payment/methods/list"),
                                   QStringLiteral("common/dues_payment_methods.json")));
        commontest::Outcome<bool> loaded;
        appContainer().read(commonProvider)->getpayment_method_list(nullptr, loaded.completion());
        // A completion that brought no value counts as a failure, the same as one that brought
        // false.
        QVERIFY(loaded.wait() && loaded.value.value_or(false));
        m_notices = std::make_unique<commontest::ScreenRecorder>();
    }

    // The ledger's collect button over party 671's sale bills: A (300.00) and B (200.50)
    // picked in this order, cash 250 and UPI 250.50 with a reference; A goes first with the
    // cash and 50 of the UPI, B gets the rest, and the ledger reloads. The payment is dated
    // the shop's today on a machine whose calendar is a day off.
    void collectFromTheLedger() {
        // Must exist before the sheet is opened, because the form fills in its date while opening,
        // and it stays in scope to the end of the test. If the two calendars happened to agree,
        // the date check below would prove nothing, so the difference is checked first.
        const shoptest::MachineOffTheShopsDay offDay;
        QVERIFY(offDay.differs());
        PayRecoveryDetails *form = openCollect();
        QVERIFY(form);
        QCOMPARE(orderIds(form->dueInvoices()), QStringList({"A-1", "B-1", "C-1"}));
        // 300 + 200.50 + 100: the header totals the three bills due, before any is picked.
        QCOMPARE(labelText(form, "dueAmount"), QStringLiteral("\u20B9600.50"));
        pick(form, {0, 1});
        QTRY_COMPARE(orderIds(form->selectedInvoices()), QStringList({"A-1", "B-1"}));
        // The amount fields belong to the selected bills, are keyed by bill id and appear after
        // the selection, so the test waits for the second before reading either. Each starts from
        // the bill's due; a whole amount is written without decimals.
        QTRY_VERIFY(form->invoiceController(QStringLiteral("67102")));
        QCOMPARE(form->invoiceController(QStringLiteral("67101"))->text(), QStringLiteral("300"));
        QCOMPARE(form->invoiceController(QStringLiteral("67102"))->text(),
                 QStringLiteral("200.50"));
        QCOMPARE(labelText(form, "targetValue"), QStringLiteral("\u20B9500.50"));
        // 500.50 is to be covered and no method has an amount yet, so saving stays closed.
        QVERIFY(!form->saveEnabled());

        typeAmount(form, 1, QStringLiteral("250"));
        // 500.50 - 250 = 250.50 is still open. The open form has to match the total exactly, so
        // being short already shows the red line; a locked form in the same position just shows
        // the remainder.
        QCOMPARE(labelText(form, "restValue"), QStringLiteral("\u20B9250.50"));
        QCOMPARE(labelText(form, "redLine"),
                 QStringLiteral("Payment methods must add up to the invoice total."));
        // Focusing the empty UPI amount fills what remains.
        focusAmount(form, 21);
        QTRY_COMPARE(form->amountController(21)->text(), QStringLiteral("250.50"));
        typeInto(methodField(form, 21, "methodUtr"), QStringLiteral("utr9"));
        QVERIFY(form->saveEnabled());
        shot(QStringLiteral("collect_open"));
        // Taken just before saving. The check at the end asks for more than this number and not
        // for a fixed count, because opening the ledger has already read it.
        const std::size_t ledgersBefore =
            billstest::seen(m_token, QStringLiteral("getledger")).size();
        click(form->findChild<QPushButton *>(QStringLiteral("saveCollection")));
        QTRY_COMPARE_WITH_TIMEOUT(
            billstest::seen(m_token, QStringLiteral("multipayment/add")).size(), std::size_t(2),
            8000);
        const ordered_json sent = billstest::seen(m_token, QStringLiteral("multipayment/add"));
        const QString today = ShopClock::today().toString(QStringLiteral("yyyy-MM-dd"));
        // The raw body is compared, so the order of the keys and the way numbers are written count
        // too: 250 and not 250.0. Cash 250 leaves 50 of A's 300 for UPI, and 250.50 - 50 = 200.50
        // goes to B. Cash is used up by then and does not appear in the second request, while the
        // upper-cased reference goes with both UPI parts.
        QCOMPARE(commontest::text(sent[0]["raw"]),
                 QStringLiteral(R"({"payment_date":"%1","note":"","bill_id":67101,"payment":[)"
                                R"({"payment_mode":1,"amount":250},)"
                                R"({"payment_mode":21,"amount":50,"urt":"UTR9"}]})")
                     .arg(today));
        QCOMPARE(commontest::text(sent[1]["raw"]),
                 QStringLiteral(R"({"payment_date":"%1","note":"","bill_id":67102,"payment":[)"
                                R"({"payment_mode":21,"amount":200.5,"urt":"UTR9"}]})")
                     .arg(today));
        // The sheet closing by itself is the sign that the whole collection was saved; after a
        // refusal or a lost reply it stays open.
        QTRY_VERIFY(m_navigator->findChild<PayRecovery *>() == nullptr);
        QTRY_VERIFY(billstest::seen(m_token, QStringLiteral("getledger")).size() > ledgersBefore);
    }

    // Party 685 has two invoices and a credit note: the collect sheet from the payment
    // history offers the two invoices and totals only them; the ledger nets the credit note
    // out of what the party is to pay.
    void aCreditNoteIsNoBillToCollect() {
        // The ledger's totals are scripted, with 700 due on sales and 120 on the return, so the
        // net figure to expect is 700 - 120 = 580. With times set to 0 the reply serves repeated
        // reads of the ledger, not just the first.
        QVERIFY(billstest::script(m_token, QStringLiteral("getledger"),
                                  {.body = {{"status", true},
                                            {"data",
                                             {{"ledger",
                                               {{"total_sale_amount", "800.00"},
                                                {"total_sale_due", "700.00"},
                                                {"sale_invoice_count", 2},
                                                {"total_sale_return_amount", "120.00"},
                                                {"total_sale_return_due", "120.00"},
                                                {"sale_return_count", 1},
                                                {"total_due_bill_count", 3}}}}}},
                                   .times = 0}));
        RecoveryDashboard *ledger = openLedger(685, QStringLiteral("Meena"), QStringLiteral("97"));
        QVERIFY(ledger && widgetwaits::laidOut(ledger));
        QTRY_COMPARE(labelText(ledger, "netDue"), QStringLiteral("\u20B9580.00 To receive"));
        // One bill on the page at index 1 matches the single return, so the credit note is known
        // to be loaded before the sheet is opened. Without this wait its absence from the sheet
        // could merely mean that it had not arrived.
        QTRY_COMPARE(ledger->billPage(1)->shownBills().size(), 1);
        click(ledger->findChild<QPushButton *>(QStringLiteral("sectionChip:4")));
        auto *collect = ledger->findChild<QWidget *>(QStringLiteral("collectButton"));
        QTest::mouseClick(collect, Qt::LeftButton, {}, collect->rect().center());
        PayRecoveryDetails *form = waitForm();
        QVERIFY(form);
        QCOMPARE(orderIds(form->dueInvoices()), QStringList({"INV-1", "INV-2"}));
        // The full 700 of the two invoices, not the ledger's 580: the credit note is neither
        // offered nor deducted here.
        QCOMPARE(labelText(form, "dueAmount"), QStringLiteral("\u20B9700.00"));
        pick(form, {0, 1});
        QTRY_COMPARE(labelText(form, "targetValue"), QStringLiteral("\u20B9700.00"));
        shot(QStringLiteral("collect_invoices_only"));
    }

    // Locked to one bill from a ledger card's pay: 100 of B's 200.50 is one request of 100;
    // the accounts' rows by kind; the copy buttons.
    void lockedFromABillCard() {
        RecoveryDashboard *ledger = openLedger(671, QStringLiteral("Anand"), QStringLiteral("96"));
        QVERIFY(ledger);
        SaleRecoveryPage *sales = ledger->billPage(0);
        // The cards are built from loaded bills, so the search below has to wait until all three
        // are there.
        QTRY_VERIFY(sales->shownBills().size() >= 3);
        QVERIFY(widgetwaits::laidOut(sales));
        QWidget *cardB = nullptr;
        // All cards share one object name, so B's is recognised by the order id printed on it and
        // not by its position.
        for (QWidget *card : sales->findChildren<QWidget *>(QStringLiteral("billCard"))) {
            if (labelText(card, "billOrderId") == QLatin1String("B-1")) {
                cardB = card;
            }
        }
        QVERIFY(cardB);
        click(cardB->findChild<QPushButton *>(QStringLiteral("payButton")));
        PayRecoveryDetails *form = waitForm();
        QVERIFY(form && form->isLocked());
        QCOMPARE(labelText(form, "dueAmount"), QStringLiteral("\u20B9200.50"));
        QCOMPARE(labelText(form, "targetLabel"), QStringLiteral("Amount due"));
        // With the bill fixed there is nothing to choose, so the picker is absent altogether.
        // pick() cannot be used on this form.
        QVERIFY(!form->invoicePicker());

        // Cash by id and by name: no reference, no copy, no extras.
        for (qint64 cash : {1, 9}) {
            QWidget *row = form->findChild<QWidget *>(QStringLiteral("methodRow:%1").arg(cash));
            QVERIFY(row);
            QVERIFY(!row->findChild<QWidget *>(QStringLiteral("methodUtr")));
            QVERIFY(!row->findChild<QWidget *>(QStringLiteral("copyButton")));
        }
        QCOMPARE(
            labelText(form->findChild<QWidget *>(QStringLiteral("methodRow:41")), "methodTitle"),
            QStringLiteral("State Bank (A/C 00112233445566)"));
        QCOMPARE(
            labelText(form->findChild<QWidget *>(QStringLiteral("methodRow:22")), "methodTitle"),
            QStringLiteral("Shop shop@okaxis"));
        // The title joins the shop's name and the UPI ID, but the button copies the ID alone. The
        // notice confirms which kind of value was copied.
        click(form->findChild<QWidget *>(QStringLiteral("methodRow:22"))
                  ->findChild<QPushButton *>(QStringLiteral("copyButton")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("shop@okaxis"));
        QTRY_VERIFY(m_notices->snacks().contains(QStringLiteral("UPI ID copied")));
        click(form->findChild<QWidget *>(QStringLiteral("methodRow:41"))
                  ->findChild<QPushButton *>(QStringLiteral("copyButton")));
        // The account number is handled as text, which keeps its leading zeros.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("00112233445566"));

        typeAmount(form, 1, QStringLiteral("100"));
        QCOMPARE(labelText(form, "restLabel"), QStringLiteral("Remaining"));
        QCOMPARE(labelText(form, "restValue"), QStringLiteral("\u20B9100.50"));
        // 200.50 - 100 leaves 100.50 unpaid and saving is still open: a locked bill may be paid in
        // part, whereas the open form refuses any shortfall.
        QVERIFY(form->saveEnabled());
        typeAmount(form, 21, QStringLiteral("100.51"));
        // 100 + 100.51 = 200.51, one paisa over the 200.50 due, which is enough to turn the label
        // round and close saving.
        QCOMPARE(labelText(form, "restLabel"), QStringLiteral("Exceeds by"));
        QCOMPARE(labelText(form, "redLine"),
                 QStringLiteral("Total cannot be more than the amount due."));
        QVERIFY(!form->saveEnabled());
        // Clearing the amount takes UPI out of the payment. The request checked below then has a
        // single entry for cash, with no zero line for method 21.
        typeAmount(form, 21, QString());
        shot(QStringLiteral("collect_locked"));
        click(form->findChild<QPushButton *>(QStringLiteral("saveCollection")));
        QTRY_COMPARE(billstest::seen(m_token, QStringLiteral("multipayment/add")).size(),
                     std::size_t(1));
        const ordered_json sent = billstest::seen(m_token, QStringLiteral("multipayment/add"))[0];
        // Compared as dumped JSON, so the bill id has to go out as a number; a string would show
        // its quotes.
        QCOMPARE(commontest::dump(sent["body"]["bill_id"]), QStringLiteral("67102"));
        QCOMPARE(commontest::dump(sent["body"]["payment"]),
                 QStringLiteral(R"([{"payment_mode":1,"amount":100}])"));
        QTRY_VERIFY(m_navigator->findChild<PayRecovery *>() == nullptr);
    }

    // Three bills, the second refused: the third is not sent, the count shows, and a retry
    // sends only the two left, with what the first took gone from the cash.
    void partialFailureThenRetry() {
        // The two replies are used in the order they are scripted, one request each: the first
        // bill is accepted and the second refused. The retry's requests come after both are used
        // up and get the server's ordinary answer.
        QVERIFY(billstest::script(m_token, QStringLiteral("multipayment/add"),
                                  {.body = {{"status", true}, {"message", "ok"}}}));
        QVERIFY(billstest::script(m_token, QStringLiteral("multipayment/add"),
                                  {.body = {{"status", false}, {"message", "Bill is locked"}}}));
        PayRecoveryDetails *form = openCollect();
        QVERIFY(form);
        pick(form, {0, 1, 2});
        QTRY_COMPARE(form->selectedInvoices().size(), 3);
        // Deselecting a bill drops its amount; picking it again starts from its due.
        form->invoiceController(QStringLiteral("67103"))->setText(QStringLiteral("40"));
        // Row 2 is already selected, so this tap takes C out. Its amount field and its row must
        // both go, or an old amount could still be counted.
        pick(form, {2});
        QTRY_COMPARE(form->selectedInvoices().size(), 2);
        QTRY_VERIFY(form->invoiceController(QStringLiteral("67103")) == nullptr);
        QVERIFY(!form->findChild<QWidget *>(QStringLiteral("invoiceRow:67103")));
        pick(form, {2});
        QTRY_COMPARE(form->selectedInvoices().size(), 3);
        QTRY_VERIFY(form->invoiceController(QStringLiteral("67103")));
        // The due of 100 again, not the 40 set before the bill was taken out.
        QCOMPARE(form->invoiceController(QStringLiteral("67103"))->text(), QStringLiteral("100"));

        // 300 + 200.50 + 100, all in cash, so the three bills are exactly covered.
        typeAmount(form, 1, QStringLiteral("600.50"));
        QVERIFY(form->saveEnabled());
        click(form->findChild<QPushButton *>(QStringLiteral("saveCollection")));
        QTRY_VERIFY_WITH_TIMEOUT(m_notices->snacks().contains(QStringLiteral(
                                     "Saved 1 of 3 bills. Please check and retry the rest.")),
                                 8000);
        // The accepted request and the refused one. A third would mean that the form went on past
        // the refusal.
        QCOMPARE(billstest::seen(m_token, QStringLiteral("multipayment/add")).size(),
                 std::size_t(2));
        QCOMPARE(orderIds(form->selectedInvoices()), QStringList({"B-1", "C-1"}));
        // 600.50 less the 300 that A took is 300.50, which is just B's 200.50 and C's 100. The
        // form therefore balances again, and the retry needs no typing.
        QCOMPARE(form->amountController(1)->text(), QStringLiteral("300.50"));
        QTRY_VERIFY(form->saveEnabled());
        click(form->findChild<QPushButton *>(QStringLiteral("saveCollection")));
        QTRY_COMPARE_WITH_TIMEOUT(
            billstest::seen(m_token, QStringLiteral("multipayment/add")).size(), std::size_t(4),
            8000);
        QStringList billIds;
        for (const ordered_json &request :
             billstest::seen(m_token, QStringLiteral("multipayment/add"))) {
            billIds << commontest::dump(request["body"]["bill_id"]);
        }
        // B appears twice, once refused and once retried, while A appears once: a bill already
        // accepted must not be paid again.
        QCOMPARE(billIds, QStringList({"67101", "67102", "67102", "67103"}));
        QTRY_VERIFY(m_navigator->findChild<PayRecovery *>() == nullptr);
    }

    // A reply that never comes ends at the time-out: Save comes back.
    void aLostReplyGivesSaveBack() {
        // The reply is held back for 3000 ms, well beyond the 700 ms the client is given below, so
        // the client gives up first.
        QVERIFY(billstest::script(m_token, QStringLiteral("multipayment/add"), {.delayMs = 3000}));
        PayRecoveryDetails *form = openCollect();
        QVERIFY(form);
        pick(form, {2});
        QTRY_COMPARE(form->selectedInvoices().size(), 1);
        typeAmount(form, 1, QStringLiteral("100"));
        auto *save = form->findChild<QPushButton *>(QStringLiteral("saveCollection"));
        // Only the save waits less than the app does: the dues read before it is no case of
        // a lost reply, and a loaded server may take longer than this to answer it.
        HttpClientFactory::jsonClient().setTransferTimeout(std::chrono::milliseconds(700));
        click(save);
        QTRY_COMPARE(save->text(), QStringLiteral("Saving..."));
        QVERIFY(!save->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), 5000);
        // The longer wait returns as soon as the save has ended, so that later requests in this
        // test are not cut off as well.
        HttpClientFactory::jsonClient().setTransferTimeout(std::chrono::seconds(30));
        QCOMPARE(save->text(), QStringLiteral("Save"));
        // The sheet stays open with its entries, since nothing has confirmed the payment.
        QVERIFY(m_navigator->findChild<PayRecovery *>() != nullptr);
    }

    // A time-out leaves it open whether the server applied the payment: the retry reads the
    // dues first, drops what was paid meanwhile, lowers what was partly paid, says so and
    // sends nothing until the amounts are checked; then only what is still due goes.
    void aRetryAfterATimeOutPaysOnlyWhatIsStillDue() {
        QVERIFY(billstest::script(m_token, QStringLiteral("multipayment/add"), {.delayMs = 3000}));
        PayRecoveryDetails *form = openCollect();
        QVERIFY(form);
        // B and C are both due in full here, 200.50 + 100 = 300.50, which is the cash typed next.
        pick(form, {1, 2});
        QTRY_COMPARE(orderIds(form->selectedInvoices()), QStringList({"B-1", "C-1"}));
        typeAmount(form, 1, QStringLiteral("300.50"));
        auto *save = form->findChild<QPushButton *>(QStringLiteral("saveCollection"));
        // Only the save waits less than the app does: the dues read before it is no case of
        // a lost reply, and a loaded server may take longer than this to answer it.
        HttpClientFactory::jsonClient().setTransferTimeout(std::chrono::milliseconds(700));
        click(save);
        // Both conditions are awaited, because the button being enabled does not by itself show
        // that the form has finished with the lost request.
        QTRY_VERIFY_WITH_TIMEOUT(!form->submitting() && save->isEnabled(), 5000);
        HttpClientFactory::jsonClient().setTransferTimeout(std::chrono::seconds(30));
        // The form remembers that the outcome of its last save is unknown. This mark is what makes
        // the next press on Save read the dues first instead of sending the payment straight away.
        QVERIFY(form->recheckBeforeRetry());
        QCOMPARE(billstest::seen(m_token, QStringLiteral("multipayment/add")).size(),
                 std::size_t(1));

        // Meanwhile the server took 100 of B and the whole of C.
        const ordered_json bill = {{"bill_type", 1}, {"need_settlement", "2"}};
        ordered_json b = bill;
        b.update({{"id", 67102},
                  {"order_id", "B-1"},
                  {"payment_status", "partial"},
                  {"total_amount", "250.50"},
                  {"balance_due_amount", "100.50"}});
        ordered_json c = bill;
        c.update({{"id", 67103},
                  {"order_id", "C-1"},
                  {"payment_status", "paid"},
                  {"total_amount", "100"},
                  {"balance_due_amount", "0"}});
        // Scripted after the sheet has loaded, so the form still holds the old dues and has to
        // notice the change when it reads them again.
        QVERIFY(billstest::script(
            m_token, QStringLiteral("bills"),
            {.body = ordered_json{{"status", true},
                                  {"message", "Bills fetched"},
                                  {"data", {{"bills", {b, c}}, {"total", 2}, {"totalPages", "1"}}}},
             .times = 0}));
        // Counted just before the second press, so that an increase shows a read made after it and
        // not one made while the sheet was opening.
        const std::size_t listsBefore = billstest::seen(m_token, QStringLiteral("bills")).size();
        click(save);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_notices->snacks().contains(QStringLiteral(
                "The dues were read again and some were already paid: only what is still due "
                "is left. Check the amounts and save again.")),
            8000);
        QVERIFY(billstest::seen(m_token, QStringLiteral("bills")).size() > listsBefore);
        // C is fully paid and leaves the selection; B stays with its amount lowered from 200.50 to
        // 100.50. The 300.50 of cash is left as typed, which is why the totals disagree until it
        // is corrected.
        QCOMPARE(orderIds(form->selectedInvoices()), QStringList({"B-1"}));
        QCOMPARE(form->invoiceController(QStringLiteral("67102"))->text(),
                 QStringLiteral("100.50"));
        QVERIFY(!form->saveEnabled());  // the cash no longer adds up
        // Still just the first request: the second press read the dues and sent no payment.
        QCOMPARE(billstest::seen(m_token, QStringLiteral("multipayment/add")).size(),
                 std::size_t(1));

        typeAmount(form, 1, QStringLiteral("100.50"));
        QVERIFY(form->saveEnabled());
        click(save);
        QTRY_COMPARE_WITH_TIMEOUT(
            billstest::seen(m_token, QStringLiteral("multipayment/add")).size(), std::size_t(2),
            8000);
        // Index 1 is the request sent after the amounts were corrected; index 0 is the one that
        // timed out.
        const ordered_json sent = billstest::seen(m_token, QStringLiteral("multipayment/add"))[1];
        QCOMPARE(commontest::dump(sent["body"]["bill_id"]), QStringLiteral("67102"));
        QCOMPARE(commontest::dump(sent["body"]["payment"]),
                 QStringLiteral(R"([{"payment_mode":1,"amount":100.5}])"));
        QTRY_VERIFY(m_navigator->findChild<PayRecovery *>() == nullptr);
    }

    // The server took a payment and its answer was lost. What is left due would still take
    // the amount again, but the due has fallen by it since it went out: the dues read back
    // at once tell so, nothing is sent twice and the collection ends as saved.
    void aTakenPaymentWhoseAnswerWasLostIsNotSentAgain() {
        PayRecoveryDetails *form = openCollect();
        QVERIFY(form);
        pick(form, {1});
        QTRY_COMPARE(orderIds(form->selectedInvoices()), QStringList({"B-1"}));
        // Just 100 of the 200.50 is collected on purpose. The 100.50 left afterwards could still
        // take another 100, so comparing the amount with what is due would not show that the
        // payment went through; the fall from 200.50 to 100.50 does.
        form->invoiceController(QStringLiteral("67102"))->setText(QStringLiteral("100"));
        typeAmount(form, 1, QStringLiteral("100"));
        QVERIFY(form->saveEnabled());
        // B-1 was due 200.50; once the 100 is in, 100.50.
        ordered_json b = {{"bill_type", 1},
                          {"need_settlement", "2"},
                          {"id", 67102},
                          {"order_id", "B-1"},
                          {"payment_status", "partial"},
                          {"total_amount", "250.50"},
                          {"balance_due_amount", "100.50"}};
        // Set after the form has loaded, so the form knows B at 200.50 while the next read of the
        // bills gives 100.50.
        QVERIFY(billstest::script(
            m_token, QStringLiteral("bills"),
            {.body = ordered_json{{"status", true},
                                  {"message", "Bills fetched"},
                                  {"data", {{"bills", {b}}, {"total", 1}, {"totalPages", "1"}}}},
             .times = 0}));
        // Asks the server to drop its answer to the payment route for this token. If the reply
        // carries no status the default false fails the check, so the test does not go on without
        // the fault in place.
        QVERIFY(commontest::call(HttpMethod::post, QStringLiteral("test/faults"),
                                 {{"token", m_token.toStdString()},
                                  {"route", "bills/multipayment/add"},
                                  {"mode", "drop"}})
                    .value("status", false));
        click(form->findChild<QPushButton *>(QStringLiteral("saveCollection")));
        QTRY_VERIFY_WITH_TIMEOUT(m_notices->snacks().contains(QStringLiteral(
                                     "The dues were read again: the payment was taken.")),
                                 10000);
        // The recorder keeps earlier notices, so the one shown while the dues were being read can
        // still be checked after the final one has appeared.
        QVERIFY(m_notices->snacks().contains(
            QStringLiteral("No answer from the server: reading the dues to see whether the "
                           "payment was taken...")));
        QTRY_VERIFY(m_navigator->findChild<PayRecovery *>() == nullptr);
        // One request in all: the lost one was found to have been taken, so no second was sent.
        QCOMPARE(billstest::seen(m_token, QStringLiteral("multipayment/add")).size(),
                 std::size_t(1));
    }

    // A method's amount takes a pasted "1,000" as a thousand (it was cut to 1 at the comma);
    // any other stray character is refused and the amount stays what it was.
    void aPastedAmountKeepsItsThousands() {
        PayRecoveryDetails *form = openCollect();
        QVERIFY(form);
        // A known starting amount, so the first paste is seen to replace something.
        typeAmount(form, 1, QStringLiteral("25"));
        FieldEditor *editor = editorIn(methodField(form, 1, "methodAmount"));
        QVERIFY(editor);
        // Each row gives the pasted text and the amount expected afterwards. The rows depend on
        // their order: the last two are refused, so they expect the 100000.50 left by the second.
        // Commas are dropped wherever they stand, which covers the 1,00,000 grouping too.
        const QList<std::pair<QString, QString>> pastes{
            {QStringLiteral("1,000"), QStringLiteral("1000")},
            {QStringLiteral("1,00,000.50"), QStringLiteral("100000.50")},
            {QStringLiteral("12o0"), QStringLiteral("100000.50")},
            {QStringLiteral("\u20B9500"), QStringLiteral("100000.50")}};
        for (const auto &[pasted, kept] : pastes) {
            QGuiApplication::clipboard()->setText(pasted);
            // Everything is selected before each paste, so an accepted text replaces the old
            // amount instead of being added to it, while a refused one must leave even the
            // selected text in place.
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            widgetwaits::runQueued();
            QVERIFY2(form->amountController(1)->text() == kept, qPrintable(pasted));
        }
    }

    // Save follows the totals: locked up to the due, open exactly the invoice total, both
    // with a tolerance of half a paisa.
    void saveEnableTable() {
        // Covers the open form; the limits of a locked one are checked in lockedFromABillCard.
        // Amounts are set on the controllers directly, which avoids the filling-in that a click
        // into an empty field would cause.
        PayRecoveryDetails *form = openCollect();
        QVERIFY(form);
        QVERIFY(!form->saveEnabled());  // nothing selected
        pick(form, {1});
        QTRY_COMPARE(form->selectedInvoices().size(), 1);
        // B's due of 200.50 is the total to meet. One paisa either way is more than the tolerance
        // of half a paisa, so both neighbours are refused, as is zero.
        const QList<std::pair<QString, bool>> open{{QStringLiteral("200.50"), true},
                                                   {QStringLiteral("200.51"), false},
                                                   {QStringLiteral("200.49"), false},
                                                   {QStringLiteral("0"), false}};
        for (const auto &[amount, enabled] : open) {
            form->amountController(1)->setText(amount);
            widgetwaits::runQueued();
            QVERIFY2(form->saveEnabled() == enabled, qPrintable(amount));
        }
        // Under half a paisa off counts as equal.
        form->amountController(1)->setText(QStringLiteral("200"));
        form->amountController(21)->setText(QStringLiteral("0.5"));
        // The methods give 200 + 0.5 = 200.50 against a bill amount of 200.504. The gap of 0.004
        // is below 0.005, so the two count as equal even across several methods.
        form->invoiceController(QStringLiteral("67102"))->setText(QStringLiteral("200.504"));
        widgetwaits::runQueued();
        QVERIFY(form->saveEnabled());
    }
};

// Supplies main() with the application object the widgets need and runs the private slots as
// tests. The .moc file has to be included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(PayRecoveryTest)
#include "test_pay_recovery.moc"
