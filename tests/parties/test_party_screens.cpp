/*
 * Drives the party list, its contacts tab and the party form with real key and mouse events, then
 * checks what the widgets show, what the shared providers hold and which requests were sent. Every
 * test but the contacts one first loads its parties through serveParties, so the screens find a
 * filled or knowingly empty list. Each test gets a new Navigator under the global key, while the
 * provider container, the preferences and the registered screens last for the whole run. Debounced
 * behaviour is stepped by hand through ManualTimers; replies and page changes still need the event
 * loop, hence the bounded waits.
 */
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "auth/AuthProvider.h"
#include "billing/BillingScreens.h"
#include "billing/InvoiceCreateBill.h"
#include "billing/SaleBillHooks.h"
#include "billing/tables/BillEntryScreens.h"
#include "components/DropdownTextfield.h"
#include "components/FieldEditor.h"
#include "components/HeadingTextFormField.h"
#include "components/MyButton.h"
#include "components/SearchField.h"
#include "components/TextEditingController.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "link/ChatUserListProvider.h"
#include "parties/ContactList.h"
#include "parties/GstAddressBillingSection.h"
#include "parties/InvoicePersonDetails.h"
#include "parties/PartyListScreen.h"
#include "parties/PartyScreens.h"
#include "shared/BillCartTestSupport.h"
#include "shared/BillsTestSupport.h"
#include "shared/ManualTimers.h"
#include "shared/WidgetWaits.h"
#include "storage/LocalDbProvider.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/AppRoutes.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"

using nlohmann::ordered_json;

namespace {

// Stored as the login token and also passed to the scripting helpers. The two must agree, or
// scripted answers and recorded requests would not belong to what the screens send.
const QString kPartyToken = QStringLiteral("party-screens-test");

// Builds one row as party/list returns it. A null name, person or gst becomes a JSON null under
// its key, not an absent key, so the screens meet the null case. number has no such branch and
// must not be null. The two amounts are texts, while the ids are numbers.
ordered_json partyJson(qint64 id, const char *name, const char *person, const char *number,
                       const char *gst = nullptr) {
    ordered_json p{{"id", id}, {"bussiness_id", 42}};
    // Both arms have to be ordered_json for the conditional to compile; a default-constructed one
    // is JSON null.
    p["party_name"] = name != nullptr ? ordered_json(name) : ordered_json();
    p["contact_number"] = number;
    p["party_type"] = 2;
    p["gst_number"] = gst != nullptr ? ordered_json(gst) : ordered_json();
    p["address"] = "12 MG Road, Pune";
    p["contact_person_name"] = person != nullptr ? ordered_json(person) : ordered_json();
    p["opening_balance"] = "150.00";
    p["credit_limit"] = "5000";
    p["pincode"] = "411001";
    return p;
}

// The nested braces become a JSON object because each inner pair starts with a string; rows goes
// in unchanged as data.
ordered_json partyListBody(const ordered_json &rows) {
    return {{"success", true}, {"message", "Party list"}, {"data", rows}};
}

// The order and the values carry the tests: 311 comes first and so sits in row 1 under the walk-in
// row, 311 and 314 share "Kulkarni" as contact person, 312 has no person, 313 has no name, and
// only 311 has a GSTIN.
ordered_json fourParties() {
    return ordered_json::array(
        {partyJson(311, "Ravi Traders", "Ravi Kulkarni", "9876543210", "27ABCDE1234F1Z5"),
         partyJson(312, "Meena Joshi", nullptr, "9988776655"),
         partyJson(313, nullptr, "Store room", "9000011111"),
         partyJson(314, "Sai Stores", "A. Kulkarni", "9123400000")});
}

// Sends a press and release for each character, so the field's filters and change handlers run on
// every one, as they would not for a text set in one go. Nothing is cleared first: "Ku" followed
// by "l" builds "Kul".
void typeInto(FieldEditor *editor, const QString &text) {
    editor->setFocus();
    QTest::keyClicks(editor, text);
}

// Selecting everything and pressing Backspace once empties the field in a single edit, with no
// shorter and shorter texts in between.
void clearField(FieldEditor *editor) {
    editor->setFocus();
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
}

// Finds the inner editor from the object name of the wrapper around it. Names are looked up
// together with the type, so the three wrapper kinds are tried in turn; the result is null when
// none of them carries the name below root.
FieldEditor *editorOf(QWidget *root, const char *name) {
    if (auto *heading = root->findChild<HeadingTextFormField *>(QString::fromLatin1(name))) {
        return heading->field()->editor();
    }
    if (auto *search = root->findChild<SearchField *>(QString::fromLatin1(name))) {
        return search->field()->editor();
    }
    if (auto *drop = root->findChild<DropdownTextfieldBase *>(QString::fromLatin1(name))) {
        return drop->field()->editor();
    }
    return nullptr;
}

// A missing label gives a text such as "<missing partyName>" in place of a null dereference, so
// the failed comparison names the label that was not there.
QString shownText(const QWidget *root, const char *name) {
    const auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// visualRect answers in viewport coordinates, so the click goes to the viewport and not to the
// list itself. The row must be laid out and in view. With onEdit the click lands 20 left of the
// row's right edge, where the edit button is; otherwise it lands in the centre.
void clickRow(QListView *rows, int row, bool onEdit = false) {
    const QRect rect = rows->visualRect(rows->model()->index(row, 0));
    const QPoint at = onEdit ? QPoint(rect.right() - 20, rect.center().y()) : rect.center();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, at);
}

// Takes any QWidget, since the GST section's header is clicked this way too. The event goes
// through the widget's own mouse handling.
void clickButton(QWidget *button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, with init and cleanup around each
// one and around each data row. What a test leaves in the container or in a static setting is
// therefore met by the next one, unless init, cleanup or serveParties puts it back.
class PartyScreensTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made in init and destroyed in cleanup, together with the pages it holds; no test may keep a
    // plain pointer to a screen beyond that.
    std::unique_ptr<Navigator> m_nav;
    ManualTimers m_timers;

    // The provider belongs to the container and not to the navigator, so a list can be loaded
    // before any screen exists.
    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }

    // Resets what is recorded under the token, scripts the list answer, then loads it through the
    // provider and waits for the outcome. The reset has to precede the script. The load itself
    // counts as one party/list request, which is why pickerSearch expects exactly one at its end
    // and the empty-list test waits for two. False means the script was refused, no answer came in
    // time, or the load reported failure.
    bool serveParties(const ordered_json &rows) {
        billstest::reset(kPartyToken);
        if (!billstest::script(kPartyToken, QStringLiteral("party/list"),
                               {.body = partyListBody(rows), .times = 0})) {
            return false;
        }
        commontest::Outcome<bool> loaded;
        business()->getparty_list(nullptr, QString(), loaded.completion());
        return loaded.wait() && loaded.value == true;
    }

    // A screen as the navigator's page.
    template <class W>
    W *showPage(W *screen) {
        // The builder hands back the widget that already exists, so the caller keeps a pointer of
        // the screen's own type.
        m_nav->pushPage(QStringLiteral("page"), [screen](QWidget *) { return screen; });
        if (!widgetwaits::laidOut(screen)) {
            // Only a warning, because QVERIFY returns without a value and cannot stand in a
            // function that returns one.
            qWarning("the page was not shown");
        }
        return screen;
    }

    // The form opens some turns after the click, so it is polled for under the navigator for up to
    // 3 s and then waited on until laid out. Null means either wait failed. Callers keep the
    // result in a QPointer, as the form may be deleted when its page closes.
    InvoicePersonDetails *openForm() {
        InvoicePersonDetails *form = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (form = m_nav->findChild<InvoicePersonDetails *>()) != nullptr; },
                3000)) {
            return nullptr;
        }
        return widgetwaits::laidOut(form) ? form : nullptr;
    }

    // A GSTIN can only choose a state once the states are loaded. This starts no load, it only
    // waits up to 5 s for one already under way.
    bool waitForStates() {
        return QTest::qWaitFor(
            [] { return !appContainer().read(authProvider)->states().isEmpty(); }, 5000);
    }

    // Keeps a picture for people to look at; nothing here compares it. The QVERIFY leaves only
    // this function when it fails: the test is marked failed, but its caller carries on.
    void shoot(QWidget *widget, const QString &name) {
        QDir().mkpath(QStringLiteral(TANDIRO_PARTY_SHOTS));
        QVERIFY(widgetwaits::settled(widget));  // past the chevron's turn
        // The macro has to be a string literal, since it is joined to "/" at compile time.
        widget->grab().save(QStringLiteral(TANDIRO_PARTY_SHOTS "/") + name + ".png");
    }

private Q_SLOTS:
    // The preferences are pointed at the temporary folder before the token is written, so the run
    // does not write to a real preferences file. The list screen gets the manual timers here for
    // the whole run, unlike the form, which gets them only in its lookup tests.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kPartyToken);
        PartyListScreen::setTimers(&m_timers);
        registerPartyScreens();
    }

    // Each test starts with an empty navigator behind the global key. The window must be exposed
    // before clicks and grabs mean anything. The form goes back to its default timers, so only a
    // test that asks for manual ones has to step them.
    void init() {
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(1100, 860);
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        InvoicePersonDetails::setTimers(nullptr);
    }

    void cleanup() {
        // A refusal a failed test scripted and never used would refuse the next save.
        commontest::resetCountedFor("bills", kPartyToken);
        // The pages are destroyed before the queued calls are run, so whatever their end posts is
        // dealt with here and does not spill into the next test.
        m_nav.reset();
        InvoicePersonDetails::setTimers(nullptr);
        widgetwaits::runQueued();
    }

    // The search waits 400 ms after the last keystroke and filters the loaded list by name,
    // contact person and number; the walk-in row leads only while no query is applied.
    void pickerSearch() {
        QVERIFY(serveParties(fourParties()));
        auto *screen = showPage(new PartyListScreen({.isPicker = true, .showContacts = true}));
        QListView *rows = screen->rows();
        // Four parties and the walk-in row.
        QCOMPARE(rows->model()->rowCount(), 5);
        QVERIFY(screen->walkInShown());
        QCOMPARE(rows->model()->index(0, 0).data().toString(), QStringLiteral("cashsale"));
        shoot(m_nav.get(), QStringLiteral("party_picker"));

        FieldEditor *search = editorOf(screen, "partySearch");
        QVERIFY(search);
        // On the manual clock: "Ku" at 0, then "l" at 300 restarts the wait. At 699 nothing is
        // applied, though the first keystrokes are long past 400; at 700 the whole "kul" is
        // applied at once.
        typeInto(search, QStringLiteral("Ku"));
        m_timers.advance(std::chrono::milliseconds(300));
        typeInto(search, QStringLiteral("l"));
        m_timers.advance(std::chrono::milliseconds(399));
        QCOMPARE(screen->appliedQuery(), QString());  // "ku" was never applied
        m_timers.advance(std::chrono::milliseconds(1));
        QCOMPARE(screen->appliedQuery(), QStringLiteral("kul"));
        QVERIFY(!screen->walkInShown());
        QCOMPARE(rows->model()->rowCount(), 2);  // two contact persons named Kulkarni

        // The same query once trimmed and lower-cased does not redraw.
        const int redraws = screen->redrawCount();
        // The field now reads "Kul ", which trims and lower-cases to the "kul" already applied.
        typeInto(search, QStringLiteral(" "));
        m_timers.advance(std::chrono::milliseconds(400));
        QCOMPARE(screen->redrawCount(), redraws);

        // A nameless party is found by its number and shows an empty first line.
        clearField(search);
        // These are the first six digits of 9000011111 and occur in no other number. With a query
        // applied there is no walk-in row, so the match is row 0.
        typeInto(search, QStringLiteral("900001"));
        m_timers.advance(std::chrono::milliseconds(400));
        QCOMPARE(rows->model()->rowCount(), 1);
        QCOMPARE(rows->model()->index(0, 0).data().toString(), QString());

        clearField(search);
        // The not-found text drops the outer blanks but keeps the capital Z, so it comes from the
        // typed text and not from the lower-cased query.
        typeInto(search, QStringLiteral("  Zeta "));
        m_timers.advance(std::chrono::milliseconds(400));
        QVERIFY(screen->showsNotFound());
        QCOMPARE(screen->notFoundText()->text(), QStringLiteral("\"Zeta\""));
        // The one request is serveParties' own: three different queries were answered from the
        // loaded list.
        QCOMPARE(billstest::seen(kPartyToken, QStringLiteral("party/list")).size(), size_t(1));

        // Emptying the field waits the same 400 ms as typing; only then do the walk-in row and all
        // four parties return.
        clearField(search);
        m_timers.advance(std::chrono::milliseconds(400));
        QVERIFY(screen->walkInShown());
        QCOMPARE(rows->model()->rowCount(), 5);
    }

    // Rows are parted by the kit's dotted divider, 6 in from the left: dashes 5 long, one
    // every 8 (a pen's own dash pattern came every 7).
    void rowsArePartedByTheDottedDivider() {
        QVERIFY(serveParties(fourParties()));
        auto *screen = showPage(new PartyListScreen({.isPicker = true, .showContacts = true}));
        QListView *rows = screen->rows();
        QVERIFY(widgetwaits::drawn(rows->viewport()));
        // The divider is looked for along the top pixel line of the second row.
        const QRect second = rows->visualRect(rows->model()->index(1, 0));
        const QImage shot = rows->viewport()->grab().toImage();
        QCOMPARE(shot.width(), rows->viewport()->width());  // one pixel a point
        // Sampled 2 in from the left, before the first dash at about 6, so this is the bare row
        // colour.
        const int background = qGray(shot.pixel(second.left() + 2, second.top()));
        QList<int> starts;
        bool inked = false;
        // Notes each change from bare to inked, which gives the offset where every dash begins.
        // The margin of 20 grey levels keeps faint blending at the edges from counting as ink.
        for (int x = second.left(); x < second.right(); ++x) {
            const bool here = std::abs(qGray(shot.pixel(x, second.top())) - background) > 20;
            if (here && !inked) {
                starts.append(x - second.left());
            }
            inked = here;
        }
        // Guards the loop below, which would pass on an empty list. With a dash every 8 from 6 on,
        // the 21st starts at 166, so any row wider than that has enough.
        QVERIFY2(starts.size() > 20, qPrintable(QString::number(starts.size())));
        QVERIFY2(std::abs(starts.first() - 6) <= 1, qPrintable(QString::number(starts.first())));
        // The first dash may be one pixel off, but the spacing has to be exact: a pattern of 7
        // fails at the first pair.
        for (qsizetype i = 1; i < starts.size(); ++i) {
            QCOMPARE(starts[i] - starts[i - 1], 8);
        }
    }

    // Without onSelect the route closes with the party; the walk-in row is the counter
    // customer. An empty list shows that row alone.
    void pickerReturnsTheWalkInCustomer() {
        QVERIFY(serveParties(ordered_json::array()));
        // Shared, not on this frame: the route answers when it closes, which may be after
        // a failed check has left this function.
        const auto result = std::make_shared<QVariant>();
        const auto calls = std::make_shared<int>(0);
        AppRoutes::gotoPartyListScreen(m_nav.get(),
                                       Completion<QVariant>([result, calls](const QVariant &v) {
                                           *result = v;
                                           ++*calls;
                                       }));
        // A QPointer, because picking a row closes the route and may delete the screen while the
        // test is still running.
        QPointer<PartyListScreen> screen = widgetwaits::shownChild<PartyListScreen>(m_nav.get());
        QVERIFY(screen);
        // An empty list is loaded again on the screen's first turn, its rows gone meanwhile:
        // a tap before that reply is in finds no row.
        QTRY_COMPARE_WITH_TIMEOUT(billstest::seen(kPartyToken, QStringLiteral("party/list")).size(),
                                  size_t(2), widgetwaits::kTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            !business()->partyListLoading() && screen->rows()->model()->rowCount() == 1,
            widgetwaits::kTimeoutMs);
        QVERIFY(screen->args().isPicker && screen->args().showContacts);
        clickRow(screen->rows(), 0);
        QVERIFY(QTest::qWaitFor([calls] { return *calls == 1; }));
        const auto party = result->value<PartyListDatum>();
        // The walk-in customer's id is a present 0, which differs from an empty optional: a result
        // without a party would not pass as this one.
        QCOMPARE(party.id, std::optional<qint64>(0));
        QCOMPARE(party.party_name, std::optional<QString>(QStringLiteral("Walk In Customer")));
        QCOMPARE(party.contact_number, std::optional<QString>(QStringLiteral("0")));
        QCOMPARE(party.party_type, std::optional<qint64>(1));
    }

    // Outside picking, with the contacts tab (the More menu's entry), a row tap does
    // nothing, while its edit button opens the form filled from the party.
    void editOpensTheFormFilled() {
        QVERIFY(serveParties(fourParties()));
        auto *screen = showPage(new PartyListScreen({.isPicker = false, .showContacts = true}));
        PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
        // The depth is noted before the tap, so the check holds whatever the stack contained
        // already.
        const qsizetype pages = panel->stack().size();
        clickRow(screen->rows(), 1);
        QTest::qWait(50);  // nothing is to happen: a bounded look
        QCOMPARE(panel->stack().size(), pages);
        QVERIFY(!m_nav->findChild<InvoicePersonDetails *>());

        // The same row as before, now on its edit button: row 1 is party 311, the first one
        // served, below the walk-in row.
        clickRow(screen->rows(), 1, true);
        QPointer<InvoicePersonDetails> form = openForm();
        QVERIFY(form);
        // The form may open before the states have arrived; its state is chosen only after that,
        // hence the second wait.
        QVERIFY(waitForStates());
        QTRY_VERIFY(form->chosenState());
        // The texts are read from the shared provider and not from the fields, which proves that
        // the form filled the store its save and other readers rely on.
        const PartyFormTexts &texts = appContainer().read(localDbProvider)->partyForm();
        QCOMPARE(texts.mobileNumber, QStringLiteral("9876543210"));
        QCOMPARE(texts.partyName, QStringLiteral("Ravi Traders"));
        QCOMPARE(texts.gstNumber, QStringLiteral("27ABCDE1234F1Z5"));
        QCOMPARE(texts.billingAddress, QStringLiteral("12 MG Road, Pune"));
        QCOMPARE(texts.pincode, QStringLiteral("411001"));
        QCOMPARE(texts.openingBalance, QStringLiteral("150.00"));
        QCOMPARE(texts.creditLimit, QStringLiteral("5000"));
        // The GSTIN's 27 chose Maharashtra once the states were there.
        QVERIFY(form->chosenState());
        QCOMPARE(form->chosenState()->state_name, std::optional<QString>("Maharashtra"));
        QVERIFY(form->saveAndNewButton());  // not in doubleback mode
        form->gstSection()->setExpanded(true);
        shoot(form->window(), QStringLiteral("party_form_edit"));
    }

    // The mobile field's messages, the lookup's 1200 ms after the tenth digit, and a found
    // user's name replacing the one typed.
    void mobileFieldAndLookup() {
        QVERIFY(serveParties(fourParties()));
        // Set before the form is opened, so that its lookup waits on the clock this test steps.
        InvoicePersonDetails::setTimers(&m_timers);
        // Clears the numbers recorded by earlier lookups; the list read back below must hold this
        // test's alone.
        commontest::call(HttpMethod::post, QStringLiteral("test/party_form/reset"),
                         ordered_json{{"token", kPartyToken.toStdString()}});
        auto *screen = showPage(new PartyListScreen({.isPicker = true}));
        clickButton(screen->addButton());
        QPointer<InvoicePersonDetails> form = openForm();
        QVERIFY(form);
        DropdownTextfieldBase *mobile = form->mobileField();
        FieldEditor *mobileEditor = mobile->field()->editor();
        FieldEditor *nameEditor = form->nameField()->field()->editor();

        // Nine digits remain, one short of a number, so the message shows and no lookup is
        // waiting.
        typeInto(mobileEditor, QStringLiteral("900000000a"));  // the letter is refused
        QCOMPARE(mobile->field()->text(), QStringLiteral("900000000"));
        QCOMPARE(mobile->errorMessage(),
                 std::optional<QString>("Please enter a valid 10-digit mobile number"));
        QVERIFY(mobile->errorLineShown());
        QVERIFY(!form->lookupPending());

        typeInto(nameEditor, QStringLiteral("Typed Name"));
        typeInto(mobileEditor, QStringLiteral("1"));
        QVERIFY(!mobile->errorMessage());
        QVERIFY(form->lookupPending());
        // The tenth digit came at 0. At 1100 it is deleted and typed again, so the 1200 start
        // over: at 2200 the lookup is still pending and at 2300 it is sent.
        m_timers.advance(std::chrono::milliseconds(1100));
        QTest::keyClick(mobileEditor, Qt::Key_Backspace);
        typeInto(mobileEditor, QStringLiteral("1"));  // restarts the wait
        m_timers.advance(std::chrono::milliseconds(1100));
        QVERIFY(form->lookupPending());
        m_timers.advance(std::chrono::milliseconds(100));
        // Stepping the clock only sends the request. The reply arrives through the event loop, so
        // this wait is in real time.
        QVERIFY(QTest::qWaitFor(
            [&] { return form->nameField()->field()->text() == QStringLiteral("Asha Patil"); }));
        QCOMPARE(appContainer().read(localDbProvider)->partyForm().lookedUpAddress,
                 QStringLiteral("4 Lake View, Nashik"));
        const ordered_json asked =
            commontest::call(HttpMethod::get, QStringLiteral("test/party_form/asked"),
                             ordered_json{{"token", kPartyToken.toStdString()}});
        // One number asked, though the field held the full ten digits twice: the first wait was
        // dropped and not merely followed by a second.
        QVERIFY(asked.value("numbers", ordered_json::array()) ==
                ordered_json::array({"9000000001"}));

        // Emptying the number empties the name; a blank number then fails with an empty
        // message: a red border and no line.
        clearField(mobileEditor);
        QCOMPARE(form->nameField()->field()->text(), QString());
        clickButton(form->saveButton());
        QCOMPARE(mobile->errorMessage(), std::optional<QString>(QString()));
        QCOMPARE(mobile->field()->currentBorder().color, QColor(Qt::red));
        // The name was emptied along with the number, so one click reports both fields, and no
        // save is sent.
        QCOMPARE(form->nameField()->field()->errorText(), std::optional<QString>("valparty"));
        QCOMPARE(billstest::seen(kPartyToken, QStringLiteral("party/save")).size(), size_t(0));
    }

    // A lookup answered true without a user object finds no one: the typed name stays.
    void lookupWithoutUserKeepsTheName_data() {
        // The number selects the answer; each row is named after the shape of the data its number
        // brings back.
        QTest::addColumn<QString>("number");
        QTest::newRow("no data") << "9000000002";
        QTest::newRow("data null") << "9000000003";
        QTest::newRow("data a text") << "9000000004";
    }
    void lookupWithoutUserKeepsTheName() {
        QFETCH(QString, number);
        QVERIFY(serveParties(fourParties()));
        InvoicePersonDetails::setTimers(&m_timers);
        commontest::call(HttpMethod::post, QStringLiteral("test/party_form/reset"),
                         ordered_json{{"token", kPartyToken.toStdString()}});
        auto *screen = showPage(new PartyListScreen({.isPicker = true}));
        clickButton(screen->addButton());
        QPointer<InvoicePersonDetails> form = openForm();
        QVERIFY(form);
        typeInto(form->nameField()->field()->editor(), QStringLiteral("Typed Name"));
        typeInto(form->mobileField()->field()->editor(), number);
        QVERIFY(form->lookupPending());
        m_timers.advance(std::chrono::milliseconds(1200));
        // Waits until the server has been asked. That alone does not show the answer was handled,
        // which is what the bounded wait after it allows for.
        QVERIFY(QTest::qWaitFor([&] {
            const ordered_json asked =
                commontest::call(HttpMethod::get, QStringLiteral("test/party_form/asked"),
                                 ordered_json{{"token", kPartyToken.toStdString()}});
            return asked.value("numbers", ordered_json::array()) ==
                   ordered_json::array({number.toStdString()});
        }));
        QTest::qWait(300);  // the answer is to change nothing: a bounded look
        QVERIFY(!appContainer().read(chatUserListProvider)->foundUser());
        QCOMPARE(form->nameField()->field()->text(), QStringLiteral("Typed Name"));
        QCOMPARE(form->mobileField()->field()->text(), number);
    }

    // A refused save keeps what was typed, stays open and shows the server's message; the
    // next save goes through. A wrong GSTIN stops the save while its block is closed.
    void refusedSaveKeepsTheFields() {
        QVERIFY(serveParties(fourParties()));
        auto *screen = showPage(new PartyListScreen({.isPicker = true}));
        clickButton(screen->addButton());
        QPointer<InvoicePersonDetails> form = openForm();
        QVERIFY(form);
        QVERIFY(waitForStates());
        typeInto(form->mobileField()->field()->editor(), QStringLiteral("9123456780"));
        typeInto(form->nameField()->field()->editor(), QStringLiteral("Kiran Stores"));
        QVERIFY(!form->gstSection()->isExpanded());
        // Opened only to type and closed again before saving, so the check has to reach a field
        // that is out of sight.
        form->gstSection()->setExpanded(true);
        // Apart from case, this has the same tail as the GSTIN typed later, so the leading 99 is
        // what gets it refused.
        typeInto(form->gstSection()->gstField()->field()->editor(),
                 QStringLiteral("99ABCDE1234F1Z5"));
        form->gstSection()->setExpanded(false);
        clickButton(form->saveButton());
        QTRY_COMPARE(form->gstSection()->gstField()->field()->errorText(),
                     std::optional<QString>("Invalid GST number"));
        QCOMPARE(billstest::seen(kPartyToken, QStringLiteral("party/save")).size(), size_t(0));

        form->gstSection()->setExpanded(true);
        clearField(form->gstSection()->gstField()->field()->editor());
        // Typed in small letters on purpose: it is accepted, its 24 chooses Gujarat, and the field
        // keeps the small letters.
        typeInto(form->gstSection()->gstField()->field()->editor(),
                 QStringLiteral("24abcde1234f1z5"));
        QCOMPARE(form->chosenState()->state_name, std::optional<QString>("Gujarat"));
        // This refusal serves one save only, so the second save below succeeds without any new
        // script.
        QVERIFY(billstest::script(
            kPartyToken, QStringLiteral("party/save"),
            {.body = {{"success", false}, {"message", "Contact number already exists"}}}));
        // Created before the click so that no signal is missed, and kept for both saves: entry 0
        // is the refusal, entry 1 the success.
        QSignalSpy finished(form, &InvoicePersonDetails::saveFinished);
        clickButton(form->saveButton());
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QTRY_VERIFY(form->saveError()->isVisible());
        QCOMPARE(m_nav->findChild<InvoicePersonDetails *>(), form.data());  // still open
        QCOMPARE(form->saveError()->text(), QStringLiteral("Contact number already exists"));
        QCOMPARE(form->mobileField()->field()->text(), QStringLiteral("9123456780"));
        QCOMPARE(form->nameField()->field()->text(), QStringLiteral("Kiran Stores"));
        QCOMPARE(form->gstSection()->gstField()->field()->text(),
                 QStringLiteral("24abcde1234f1z5"));
        QCOMPARE(form->chosenState()->state_name, std::optional<QString>("Gujarat"));
        shoot(form->window(), QStringLiteral("party_form_refused"));

        // "Save & New" on a new party: saved, the sheet stays with every field empty.
        clickButton(form->saveAndNewButton());
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(1).at(0).toBool(), true);
        QTRY_COMPARE(form->mobileField()->field()->text(), QString());
        QCOMPARE(m_nav->findChild<InvoicePersonDetails *>(), form.data());
        QVERIFY(!form->saveError()->isVisible());
        QCOMPARE(form->nameField()->field()->text(), QString());
        QVERIFY(!form->chosenState());
        // The shared texts have to be emptied as well as the fields, or the next form would start
        // with this party.
        QCOMPARE(appContainer().read(localDbProvider)->partyForm(), PartyFormTexts{});
        const ordered_json saves = billstest::seen(kPartyToken, QStringLiteral("party/save"));
        QCOMPARE(saves.size(), size_t(2));
        // The GSTIN goes as typed, the state by its id.
        QString gst, state;
        // The second request, at index 1, is the accepted one. Its parts are found by name, so
        // their order does not matter.
        for (const ordered_json &part : saves[1]["parts"]) {
            if (part["name"] == "gst_number") {
                gst = QString::fromStdString(part["value"].get<std::string>());
            } else if (part["name"] == "state") {
                state = QString::fromStdString(part["value"].get<std::string>());
            }
        }
        QCOMPARE(gst, QStringLiteral("24abcde1234f1z5"));
        QCOMPARE(state, QStringLiteral("2"));
    }

    // From the sale editor's "Add New": a party with a GSTIN starting 27 gets Maharashtra and,
    // after "saveparty", is the bill's party; the picker and the sheet are gone.
    void addNewFromTheSaleEditor() {
        // Parties, catalogue and recorded saves are prepared, and the cart loaded, before the
        // editor is made, since its startup begins from them.
        QVERIFY(serveParties(fourParties()));
        cataloguetest::reset(kPartyToken);
        carttest::resetSaves(kPartyToken);
        QVERIFY(carttest::loadCart(*business(), kPartyToken));
        registerBillingScreens();

        // The editor beside the top page of the panel stack, as the wide shell lays them.
        auto *host = new QWidget;
        auto *row = new QHBoxLayout(host);
        auto *editor = qobject_cast<InvoiceCreateBill *>(makeInvoiceCreateBill(BillEditorArgs{}));
        QVERIFY(editor);
        // Watches from before the editor is shown. Startup may finish while the page is still
        // being laid out, which is why the count is checked before waiting.
        QSignalSpy started(editor, &InvoiceCreateBill::startupFinished);
        row->addWidget(editor, 1);
        auto *slot = new QHBoxLayout;
        row->addLayout(slot, 1);
        PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
        // Puts the top page of the panel stack into the right half. The slot is a layout inside
        // host, so adding a screen makes host its parent; the parent check then keeps a later
        // change from adding the same screen twice.
        const auto follow = [panel, slot, host] {
            const std::optional<PanelPage> top = panel->current();
            if (top && top->screen && top->screen->parentWidget() != host) {
                slot->addWidget(top->screen);
            }
        };
        // With host as the context the connection ends when host does, so the captured pointers
        // are not used after that.
        connect(panel, &PanelNavigationProvider::changed, host, follow);
        showPage(host);
        QVERIFY(started.count() > 0 || started.wait(8000));

        auto *partyButton = editor->findChild<QPushButton *>(QStringLiteral("partyButton"));
        QVERIFY(partyButton);
        partyButton->click();
        QTRY_VERIFY(panel->current() && panel->current()->name == QStringLiteral("Partypage"));
        QPointer<PartyListScreen> picker =
            qobject_cast<PartyListScreen *>(panel->current()->screen.data());
        QVERIFY(picker);
        QVERIFY(widgetwaits::laidOut(picker));
        // In doubleback mode a successful save closes the form and the picker behind it, and the
        // form offers no "Save & New".
        QVERIFY(picker->args().doubleback && picker->contacts());
        clickButton(picker->addButton());
        QPointer<InvoicePersonDetails> form = openForm();
        QVERIFY(form);
        QVERIFY(!form->saveAndNewButton());
        QVERIFY(waitForStates());
        typeInto(form->mobileField()->field()->editor(), QStringLiteral("9811122233"));
        typeInto(form->nameField()->field()->editor(), QStringLiteral("Deshmukh Agencies"));
        // Opened by a click on its header, as a user would, and not by setExpanded as in the other
        // tests.
        clickButton(form->gstSection()->findChild<QWidget *>(QStringLiteral("gstSectionHeader")));
        QVERIFY(form->gstSection()->isExpanded());
        // One digit chooses nothing; the second makes 27 and Maharashtra is chosen at once, long
        // before the GSTIN is complete.
        typeInto(form->gstSection()->gstField()->field()->editor(), QStringLiteral("2"));
        QVERIFY(!form->chosenState());
        typeInto(form->gstSection()->gstField()->field()->editor(), QStringLiteral("7"));
        QVERIFY(form->chosenState());
        QCOMPARE(form->chosenState()->state_name, std::optional<QString>("Maharashtra"));
        typeInto(form->gstSection()->gstField()->field()->editor(),
                 QStringLiteral("AAPFD1234K1Z3"));
        QCOMPARE(form->gstSection()->stateField()->displayLabel(), QStringLiteral("Maharashtra"));
        shoot(m_nav.get(), QStringLiteral("party_form_add"));

        QSignalSpy finished(form, &InvoicePersonDetails::saveFinished);
        clickButton(form->saveButton());
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        // Two closings are awaited: first the form leaves the navigator, then the panel stack is
        // empty, so the picker is gone too.
        QVERIFY(QTest::qWaitFor([&] { return !m_nav->findChild<InvoicePersonDetails *>(); }));
        QVERIFY(QTest::qWaitFor([&] { return !panel->current(); }));
        const std::optional<PartyListDatum> &party = business()->selectedParty();
        QVERIFY(party);
        QCOMPARE(party->id, std::optional<qint64>(900));  // the id the server gave
        QCOMPARE(party->party_name, std::optional<QString>("Deshmukh Agencies"));
        QCOMPARE(party->gst_number, std::optional<QString>("27AAPFD1234K1Z3"));
        QTRY_COMPARE(shownText(editor, "partyName"), QStringLiteral("Deshmukh Agencies"));
        const ordered_json saves = billstest::seen(kPartyToken, QStringLiteral("party/save"));
        QCOMPARE(saves.size(), size_t(1));
        // "1" is the id of Maharashtra among the states. The flag stays true once a matching part
        // is seen, wherever it stands in the request.
        bool sentMaharashtra = false;
        for (const ordered_json &part : saves[0]["parts"]) {
            sentMaharashtra = sentMaharashtra || (part["name"] == "state" && part["value"] == "1");
        }
        QVERIFY(sentMaharashtra);
        // The hooks are not part of the navigator that cleanup destroys, so they are put back
        // here.
        resetSaleBillHooks();
    }

    // Outside picking, without contacts (the ledger list), a row opens the party's dues
    // ledger on the panel stack; the walk-in row that of the counter customer.
    void ledgerListOpensTheDuesLedger() {
        QVERIFY(serveParties(fourParties()));
        QList<DuePartyListDatum> opened;
        // Stands in for the dues ledger: it notes the party it is opened with and returns a bare
        // widget, so the test sees what the list passes on without building the real screen.
        ScreenRegistry::add<ScreenKey::RecoveryDashboard>(
            [&opened](const ScreenKey::RecoveryDashboard &key) {
                opened << key.party;
                return new QWidget;
            });
        ScreenKey::PartyListScreen ledger;
        ledger.showBack = true;
        // Made from its key through the registry, so the registered maker's handling of the key is
        // tested as well. The key leaves contacts unset, and the screen then has no contacts tab.
        auto *screen = showPage(
            qobject_cast<PartyListScreen *>(ScreenRegistry::make(ledger, "ledger list test")));
        QVERIFY(screen && !screen->contacts());
        PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
        clickRow(screen->rows(), 0);
        QVERIFY(QTest::qWaitFor([&] { return opened.size() == 1; }));
        QCOMPARE(opened.at(0).id, std::optional<qint64>(0));
        QCOMPARE(opened.at(0).party_name, std::optional<QString>("Walk In Customer"));
        QCOMPARE(opened.at(0).contact_number, std::optional<QString>("0"));
        QCOMPARE(panel->current()->name, QStringLiteral("name"));
        panel->pop();
        // Past the panel's repeat guard: only time passing lifts it, and more is no harm.
        QTest::qWait(700);
        clickRow(screen->rows(), 1);
        QVERIFY(QTest::qWaitFor([&] { return opened.size() == 2; }));
        // Row 1 is again the first served party, under the walk-in row.
        QCOMPARE(opened.at(1).id, std::optional<qint64>(311));
        // Compared as JSON because the dues party keeps this field as a JSON value; 42 has to
        // arrive still a number.
        QVERIFY(opened.at(1).bussiness_id == ordered_json(42));
        panel->pop();
        ScreenRegistry::remove(QStringLiteral("RecoveryDashboard"));
    }

    // The contacts tab: the empty view whatever is typed, the close button only with text.
    void contactsTab() {
        // No parties are served first, as nothing checked here depends on the list's rows.
        auto *screen = showPage(new PartyListScreen({.isPicker = true, .showContacts = true}));
        screen->setCurrentTab(1);
        ContactList *contacts = screen->contacts();
        // Inside the party screen the contact list has no header of its own.
        QVERIFY(contacts && !contacts->header());
        QTRY_VERIFY(contacts->emptyView()->isVisible());
        QVERIFY(!contacts->heading()->isVisible());
        QVERIFY(!contacts->clearButton()->isVisible());
        typeInto(editorOf(contacts, "contactSearch"), QStringLiteral("asha"));
        QVERIFY(contacts->clearButton()->isVisible());
        QVERIFY(contacts->emptyView()->isVisible());
        shoot(m_nav.get(), QStringLiteral("party_contacts"));
        // One click has to empty the field and hide the button again, since the button's
        // visibility follows the text.
        clickButton(contacts->clearButton());
        QCOMPARE(contacts->search()->text(), QString());
        QVERIFY(!contacts->clearButton()->isVisible());
    }
};

// Creates the application object that widgets need and runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PartyScreensTest)
#include "test_party_screens.moc"
