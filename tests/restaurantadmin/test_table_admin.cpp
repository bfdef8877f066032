/*
 * Tests the table administration screen by mouse and keyboard and compares the rows, the requests
 * on the test server and the events another device receives. That other device is a second socket
 * connection, opened once for the whole run and joined to the same business; what it hears is
 * collected in a list that is emptied before each test. Every screen test starts with two tables
 * on the server and none in the provider, opens the page from the More menu and works through the
 * add, edit and delete sheets. The naming of the next table is checked apart from the screen, with
 * a table of examples.
 */
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "components/FieldEditor.h"
#include "components/Loading.h"
#include "components/Nodata.h"
#include "core/base/AppPaths.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "core/theme/AppFonts.h"
#include "dashboard/PosMoreScreen.h"
#include "restaurant/admin/RestaurantAdminScreens.h"
#include "restaurant/admin/RestroTableAdd.h"
#include "shared/BusinessTestSupport.h"
#include "shared/CommonTestSupport.h"
#include "shared/RestaurantTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"

using commontest::Outcome;
using nlohmann::ordered_json;

namespace {

const QString kToken = QStringLiteral("table-admin-test");
// A token of its own, so that the server sees the second connection as somebody else and not as
// the app under test.
const QString kPeerToken = QStringLiteral("table-admin-peer");
const QString kBusiness = QStringLiteral("9303");

// First visible match below root, or null. Hidden widgets are passed over, so a sheet that is no
// longer on show is not found.
template <class T = QWidget>
T *shownIn(QWidget *root, const QString &name = {}) {
    for (T *child : root->findChildren<T *>(name)) {
        if (child->isVisible()) {
            return child;
        }
    }
    return nullptr;
}

// Only the name is filled in, as the naming examples differ in nothing else.
RestrotableDatum tableNamed(const char *name) {
    RestrotableDatum table;
    table.table_name = QString::fromUtf8(name);
    return table;
}

}  // namespace

// The table administration as an owner reaches it from the More menu: tables added,
// renamed and deleted with the mouse and the keyboard, against the test server.
class TableAdminTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Navigator> m_nav;
    // The other device. It stays connected over all tests, unlike the navigator, which is made
    // anew for each.
    std::unique_ptr<SocketIoClient> m_peer;
    // The first argument of each pos_update the other device got, oldest first. It fills only
    // while the event loop runs, so tests wait for its size.
    QList<ordered_json> m_heard;

    PanelNavigationProvider *panel() const { return appContainer().read(panelNavProvider); }
    RestaurantProvider *restaurant() const { return appContainer().read(restaurantProvider); }

    // Waits until the window is drawn before grabbing it. A failed check returns from here only,
    // and the calling test goes on.
    void shoot(const QString &name) {
        QVERIFY(widgetwaits::drawn(m_nav.get()));
        QDir().mkpath(QStringLiteral(TANDIRO_ADMIN_SHOTS));
        QVERIFY(m_nav->grab().save(QStringLiteral(TANDIRO_ADMIN_SHOTS "/") + name + ".png"));
    }

    // Clicks the Tables row, waits for the panel provider to make the page current, then pushes it
    // on the navigator. Null means that a step ran out of time or that the current screen was of
    // another class.
    RestroTableAdd *openFromMoreMenu() {
        auto *more = new PosMoreScreen();
        m_nav->pushPage(QStringLiteral("PosMoreScreen"), [more](QWidget *) { return more; });
        if (!QTest::qWaitFor([more] { return more->isVisible(); }, 3000)) {
            return nullptr;
        }
        QWidget *row = nullptr;
        if (!QTest::qWaitFor([&] { return (row = shownIn(more, "MoreRow:Tables")) != nullptr; },
                             3000)) {
            return nullptr;
        }
        // The row can lie below the visible part of the menu, so it is scrolled in before the
        // click.
        more->scrollArea()->ensureWidgetVisible(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        if (!QTest::qWaitFor(
                [this] {
                    return panel()->current() &&
                           panel()->current()->name == QLatin1String("RestroTableAdd");
                },
                10000)) {
            return nullptr;
        }
        auto *page = qobject_cast<RestroTableAdd *>(panel()->current()->screen.data());
        if (page == nullptr) {
            return nullptr;
        }
        // The test itself places the provider's page on the navigator, then gives it up to three
        // seconds to appear.
        m_nav->pushPage(QStringLiteral("RestroTableAdd"), [page](QWidget *) { return page; });
        (void)QTest::qWaitFor([page] { return page->isVisible(); }, 3000);
        return page;
    }

    // Names come in the order of the widget tree, with hidden labels left out. They are not sorted
    // by their place on the screen.
    QStringList rowNames(RestroTableAdd *page) {
        QStringList names;
        for (QLabel *label : page->findChildren<QLabel *>(QStringLiteral("tableName"))) {
            if (label->isVisible()) {
                names << label->text();
            }
        }
        return names;
    }

    // Adding and editing share this one sheet name. Null tells the tests that the sheet has
    // closed.
    QWidget *sheet() { return shownIn(m_nav.get(), QStringLiteral("tableSheet")); }

    void clickIn(QWidget *root, const QString &name) {
        QWidget *target = shownIn(root, name);
        // Names the missing widget in the failure message and avoids clicking on null. The test
        // that called carries on after it.
        QVERIFY2(target != nullptr, qPrintable(name));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // Empties the field with the keyboard and types text.
    static void retype(QLineEdit *field, const QString &text) {
        // Goes through key events and not setText(), so that whatever the field refuses from a
        // user is refused here too.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        if (!text.isEmpty()) {
            QTest::keyClicks(field, text);
        }
    }

    // Turns each save into one line of name=value parts joined by a bar, in the order sent, so
    // fields, values and their order are checked in a single comparison.
    QStringList upserts() {
        QStringList sent;
        for (const ordered_json &request : restauranttest::seen(kToken, "upsert")) {
            sent << businesstest::partsOf(request).join(QLatin1Char('|'));
        }
        return sent;
    }

private Q_SLOTS:
    // The order matters: preferences before the token, the token before the app's socket connects,
    // and the peer connected and joined before any test runs.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        RestaurantAdminScreens::registerRestaurantAdminScreens();
        // Set before connect(), so that the connection is opened with the token already in place.
        SocketManager::instance().setAuthToken(kToken);
        SocketManager::instance().socket()->connect();
        MybusinessDatum business;
        business.id = 17;
        business.business_id = kBusiness.toLongLong();
        appContainer().read(addBusinesProvider)->setSelectedBusiness(business);

        SocketIoOptions options;
        // The login data is given as a function, which the client can call when it needs it.
        options.auth = [] { return ordered_json{{"token", kPeerToken.toStdString()}}; };
        m_peer =
            std::make_unique<SocketIoClient>(qEnvironmentVariable("TANDIRO_TEST_SERVER"), options);
        m_peer->connect();
        QVERIFY(QTest::qWaitFor([this] { return m_peer->connected(); }, 5000));
        // The join is answered before the first test starts, so no save can come before the peer
        // belongs to the business.
        Outcome<SocketAckReply> joined;
        m_peer->emitWithAck(QStringLiteral("join_business"),
                            ordered_json{{"businessid", kBusiness.toStdString()}}, nullptr,
                            joined.completion());
        QVERIFY(joined.wait());
        m_peer->on(QStringLiteral("pos_update"), this,
                   [this](const ordered_json &args, const SocketAck &) {
                       // An event without arguments is skipped; args[0] needs a filled array.
                       if (args.is_array() && !args.empty()) {
                           m_heard << args[0];
                       }
                   });
    }

    // The server goes back to two tables, and the provider's own list is emptied, so the page has
    // to load and cannot show tables of the test before.
    void init() {
        restauranttest::reset(kToken);
        QVERIFY(commontest::call(HttpMethod::post, QStringLiteral("test/restaurant/floor"),
                                 ordered_json{{"token", kToken.toStdString()},
                                              {"tables", "restaurant/floor_two_tables.json"}})
                    .value("status", false));
        restaurant()->tables().clear();
        m_heard.clear();
        panel()->reset();
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(1100, 800);
        m_nav->show();
    }

    // The panel is reset too, or the next opening would find this page still current.
    void cleanup() {
        m_nav.reset();
        panel()->reset();
    }

    // Members are destroyed in reverse order, so m_heard would go before m_peer. Dropping the
    // connection here ends its handler while the list still exists.
    void cleanupTestCase() { m_peer.reset(); }

    // Each row gives the names in list order and the label expected next. A run of letters or
    // digits at the end of the last name is counted up; without one, a "Table - " label is made.
    void nextTableLabel_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("next");
        QTest::newRow("no tables") << QStringList() << "Table - A";
        // Letters carry over like digits: Z goes on to AA, and in AZ the last letter wraps to A
        // while the first moves on to B.
        QTest::newRow("after Z") << QStringList({"Table - Z"}) << "Table - AA";
        QTest::newRow("after AZ") << QStringList({"Table - AZ"}) << "Table - BA";
        // The digits are read as a number, 009 + 1 = 10, so the leading zeros are not kept.
        QTest::newRow("leading zeros") << QStringList({"T-009"}) << "T-10";
        QTest::newRow("a number") << QStringList({"t9"}) << "t10";
        // The whole word is the run of letters here, and its last letter moves from e to f. Small
        // letters stay small, but a run with a capital in it comes back all in capitals, as the
        // next row shows.
        QTest::newRow("small letters") << QStringList({"table"}) << "tablf";
        QTest::newRow("a run with capitals") << QStringList({"TableA"}) << "TABLEB";
        // Only the last name is counted up: T2 leads to T3, though T5 is in the list.
        QTest::newRow("the last, not the highest") << QStringList({"T5", "T2"}) << "T3";
        // "Bar #" ends in neither letter nor digit, so the number of tables decides: three tables
        // give the fourth letter, D.
        QTest::newRow("no count at the end") << QStringList({"A", "B", "Bar #"}) << "Table - D";
        // From A the next would be B, then C; both are taken, so D is the first free one.
        QTest::newRow("a label in use is skipped")
            << QStringList({"Table - B", "Table - C", "Table - A"}) << "Table - D";
        QStringList many;
        // 25 halls and "Bar #" make 26 tables. The label made from that number is a single letter,
        // B, and not AA.
        for (int i = 0; i < 25; ++i) {
            many << QStringLiteral("Hall ") + QString::number(i);
        }
        many << "Bar #";
        QTest::newRow("26 tables") << many << "Table - B";
        QTest::newRow("nameless") << QStringList({""}) << "Table - A";
    }
    void nextTableLabel() {
        // Runs once for each row of the data function. Names and types have to match the columns
        // declared there.
        QFETCH(QStringList, names);
        QFETCH(QString, next);
        QList<RestrotableDatum> tables;
        for (const QString &name : names) {
            // The temporary byte array lives until the call has returned, long enough for the name
            // to be copied.
            tables << tableNamed(name.toUtf8().constData());
        }
        QCOMPARE(RestroTableAdd::_nextTableLabel(tables), next);
    }

    // More -> Tables: "Table - C" added with the keyboard (an empty capacity is 4), the other
    // device told; renamed (an empty name refused, an empty capacity keeps 4); deleted.
    void addRenameAndDeleteATable() {
        RestroTableAdd *page = openFromMoreMenu();
        QVERIFY(page);
        QTRY_COMPARE(rowNames(page), QStringList({"Table - A", "Table - B"}));
        // Rows on show mean the load is over, and both flags have to agree with that.
        QVERIFY(page->hasLoadedTables() && !page->isLoadingTables());
        QCOMPARE(shownIn<QLabel>(page, "tableSeats")->text(), QStringLiteral("4 seats"));
        shoot(QStringLiteral("tables"));

        clickIn(page, QStringLiteral("addTable"));
        QTRY_VERIFY(sheet() != nullptr);
        auto *name = shownIn<QLineEdit>(sheet(), "tableNameField");
        auto *capacity = shownIn<QLineEdit>(sheet(), "tableCapacityField");
        // Suggested from the last table of the list, "Table - B".
        QCOMPARE(name->text(), QStringLiteral("Table - C"));
        QCOMPARE(capacity->text(), QStringLiteral("4"));
        retype(capacity, QStringLiteral("x"));  // letters do not go in
        // The field is empty from here on, so the 4 in the request below was filled in on saving.
        QCOMPARE(capacity->text(), QString());
        shoot(QStringLiteral("table-add-sheet"));
        clickIn(sheet(), QStringLiteral("saveTable"));
        QTRY_VERIFY(sheet() == nullptr);
        QTRY_COMPARE(rowNames(page), QStringList({"Table - A", "Table - B", "Table - C"}));
        // A new table is sent without an id, and its name serves as the table code as well.
        QCOMPARE(upserts(), QStringList({"business_id=9303|table_name=Table - C|is_active=0|"
                                         "capacity=4|table_code=Table - C|floor=0"}));
        // The event reaches the peer by its own connection, possibly later than the new row
        // appears, so it is waited for.
        QTRY_COMPARE(m_heard.size(), 1);
        // Compared as dumped text, so the order of the keys counts, and device_id has to be there
        // as null.
        QCOMPARE(QString::fromStdString(m_heard[0].dump()),
                 QString::fromStdString(ordered_json{
                     {"user_id", ""},
                     {"device_session_id", restaurant()->deviceSessionId().toStdString()},
                     {"action", "addguest"},
                     {"businessid", "9303"},
                     {"device_id", nullptr}}.dump()));

        // Rename: the row's edit, an empty name refused, then "Patio".
        QWidget *row = shownIn(page, QStringLiteral("tableRow:Table - C"));
        QVERIFY(row);
        // Looked up inside this row, so that the edit button of another table is not hit.
        clickIn(row, QStringLiteral("editTable"));
        QTRY_VERIFY(sheet() != nullptr);
        name = shownIn<QLineEdit>(sheet(), "tableNameField");
        capacity = shownIn<QLineEdit>(sheet(), "tableCapacityField");
        QCOMPARE(name->text(), QStringLiteral("Table - C"));
        QCOMPARE(capacity->text(), QStringLiteral("4"));
        retype(name, QString());
        clickIn(sheet(), QStringLiteral("saveTable"));
        QTest::qWait(200);  // the sheet is to stay and send nothing: a bounded look
        QVERIFY(sheet() != nullptr);
        // Still only the save from adding the table: the empty name sent nothing.
        QCOMPARE(upserts().size(), 1);
        retype(name, QStringLiteral("Patio"));
        retype(capacity, QString());
        clickIn(sheet(), QStringLiteral("saveTable"));
        QTRY_VERIFY(sheet() == nullptr);
        QTRY_COMPARE(rowNames(page), QStringList({"Table - A", "Table - B", "Patio"}));
        // The id 13 marks this as a change to the existing table. value(1) gives an empty text
        // when there is no second save, so the comparison fails without reading past the end.
        QCOMPARE(upserts().value(1), QStringLiteral("business_id=9303|table_name=Patio|is_active=0|"
                                                    "id=13|capacity=4|table_code=Patio|floor=0"));

        // Delete with its question.
        clickIn(shownIn(page, QStringLiteral("tableRow:Patio")), QStringLiteral("deleteTable"));
        QWidget *question = nullptr;
        // The pointer is set inside the wait, as the question can appear a little after the click.
        QTRY_VERIFY((question = shownIn(m_nav.get(), QStringLiteral("deleteTableSheet"))));
        QCOMPARE(shownIn<QLabel>(question, "deleteQuestion")->text(),
                 QStringLiteral("Are you sure you want to delete \"Patio\"?"));
        shoot(QStringLiteral("table-delete-sheet"));
        clickIn(question, QStringLiteral("confirmDelete"));
        QTRY_VERIFY(shownIn(m_nav.get(), QStringLiteral("deleteTableSheet")) == nullptr);
        QTRY_COMPARE(rowNames(page), QStringList({"Table - A", "Table - B"}));
        // Read after the row has gone, by when the request has been made. The table is named by
        // its id in the address.
        QCOMPARE(commontest::text(restauranttest::seen(kToken, "table/delete")[0]["url"]),
                 QStringLiteral("/api/pos/table/13"));
        // One event each for adding, renaming and deleting: 1 + 1 + 1 = 3.
        QTRY_COMPARE(m_heard.size(), 3);
    }

    // A refused save keeps the sheet open; a success without a message closes it and
    // reloads the tables.
    void theSheetFollowsTheServer() {
        RestroTableAdd *page = openFromMoreMenu();
        QVERIFY(page);
        QTRY_COMPARE(rowNames(page).size(), 2);
        // Scripted before the sheet is opened, so that the refusal is ready when the save arrives.
        QVERIFY(restauranttest::script(
            kToken, "upsert", {.body = ordered_json{{"success", false}, {"message", "Too many"}}}));
        clickIn(page, QStringLiteral("addTable"));
        QTRY_VERIFY(sheet() != nullptr);
        clickIn(sheet(), QStringLiteral("saveTable"));
        // First the request has to be there, then the wait below leaves time for its answer.
        // Without this, the sheet could be found open merely because nothing had been answered
        // yet.
        QTRY_COMPARE(restauranttest::seen(kToken, "upsert").size(), std::size_t(1));
        QTest::qWait(200);  // the refused sheet is to stay: a bounded look
        QVERIFY(sheet() != nullptr);

        // Opening the page has already loaded the tables, so the reload is measured against this
        // count.
        const std::size_t loads = restauranttest::seen(kToken, "tablelist").size();
        QVERIFY(
            restauranttest::script(kToken, "upsert", {.body = ordered_json{{"success", true}}}));
        clickIn(sheet(), QStringLiteral("saveTable"));
        QTRY_VERIFY(sheet() == nullptr);
        // At least one more load is asked for, not exactly one.
        QTRY_VERIFY(restauranttest::seen(kToken, "tablelist").size() >= loads + 1);
        // Two saves but a single event: the refused one was not announced to the other device.
        QTRY_COMPARE(m_heard.size(), 1);
    }

    // A pull reloads even though the tables are known; while it runs the screen shows its
    // empty-state picture (the list is emptied by the load), never the spinner again.
    void aForcedReloadShowsTheEmptyPicture() {
        RestroTableAdd *page = openFromMoreMenu();
        QVERIFY(page);
        QTRY_COMPARE(rowNames(page).size(), 2);
        const std::size_t loads = restauranttest::seen(kToken, "tablelist").size();
        // Holds the answer back for half a second, which leaves time to look at the page while the
        // load is running.
        QVERIFY(restauranttest::script(kToken, "tablelist", {.delayMs = 500}));
        auto *list = shownIn<QScrollArea>(page, QStringLiteral("tableList"));
        QVERIFY(list);
        const QPointF at = list->viewport()->rect().center();
        // One notch of the wheel upwards: 120 eighths of a degree, or 15 degrees. The list is at
        // its top, so this acts as the pull.
        QWheelEvent pull(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &pull);
        // Exactly one more request: a single notch starts a single load.
        QTRY_COMPARE(restauranttest::seen(kToken, "tablelist").size(), loads + 1);
        // Has to be checked while the delayed answer is still out; afterwards the flag falls back.
        QVERIFY(page->isLoadingTables());
        QTRY_VERIFY(shownIn<Nodata>(page) != nullptr);
        QVERIFY(shownIn<Loading>(page) == nullptr);
        // The delayed answer brings both tables back.
        QTRY_COMPARE(rowNames(page).size(), 2);
    }
};

// Provides main() with a QApplication, which the widgets need, and runs the slots in declared
// order.
QTEST_MAIN(TableAdminTest)
#include "test_table_admin.moc"
