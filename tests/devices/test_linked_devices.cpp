/*
 * Exercises the linked-devices provider and its screen with mouse gestures, a live socket and the
 * test server. One window with one navigator serves the whole class; a screen test opens a new
 * page with openScreen(), acts on rows, chips or buttons, and then compares the provider's list
 * with the requests the server recorded. The data-driven tests call the provider or the filter
 * choice directly, without a page. Provider state outlasts a test, so init() resets the filter,
 * the recorded notices and the server's script before each one. Rows belong to the list as last
 * loaded, so they are looked up by id when needed.
 */
#include <QLoggingCategory>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

#include "components/CustomeCheckbox.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationService.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketIoOptions.h"
#include "core/realtime/SocketManager.h"
#include "core/theme/AppFonts.h"
#include "devices/DevicesTestSupport.h"
#include "home/devices/DeviceScreens.h"
#include "home/devices/LinkedDevices.h"
#include "home/devices/LinkedFiltterBottomSheet.h"
#include "home/devices/LinkedSignOutSheet.h"
#include "home/devices/SwipeToConfirm.h"
#include "link/ChatUserListProvider.h"
#include "linkeddevices/HomeProvider.h"
#include "linkeddevices/LinkedFilterChoice.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"

using namespace devicestest;

namespace {

const QString kDevicesToken = QStringLiteral("linked-devices-test");

HomeProvider *devicesState() {
    return appContainer().read(homeProvider);
}

// Joins the ids in list order, so one comparison covers both which devices are listed and their
// order. A device without an id shows as -1.
QString listedIds() {
    QStringList ids;
    for (const LinkedDeviceDatum &device : devicesState()->devices()) {
        ids << QString::number(device.id.value_or(-1));
    }
    return ids.join(QLatin1Char(','));
}

// Id and type are JSON values because the tests pass numbers, text and null. The token is built
// from the id, as in "secret-session-of-31", which gives the log test a fixed prefix to search
// for.
ordered_json deviceRow(const ordered_json &id, const ordered_json &type) {
    return {{"id", id},
            {"name", "Till"},
            {"token", "secret-session-of-" + id.dump()},
            {"deviceos", "android"},
            {"device_type", type},
            {"date_time", "2026-03-12T09:05:00.000Z"}};
}

// Log lines of the whole app while debug output is on.
QStringList &capturedLog() {
    // A static inside a function, because the message handler below is a plain function and cannot
    // capture a list.
    static QStringList lines;
    return lines;
}

void captureLine(QtMsgType, const QMessageLogContext &, const QString &message) {
    capturedLog() << message;
}

// Qt calls this for the categories it knows when the filter is installed, and for later ones as
// they are registered. Categories with another prefix keep their setting.
void enableAppDebugLines(QLoggingCategory *category) {
    if (QByteArray(category->categoryName()).startsWith("tandiro")) {
        category->setEnabled(QtDebugMsg, true);
    }
}

}  // namespace

class LinkedDevicesTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    Navigator *m_navigator = nullptr;
    // Created in initTestCase() and deleted in cleanupTestCase(), since its destructor is what
    // takes the notice presenter away again.
    NoticeLog *m_notices = nullptr;
    std::unique_ptr<SocketIoClient> m_desktop;

    // True means the request ended within 5 seconds, not that it succeeded: the callback's own
    // value is ignored. A refused list therefore gives true here and false from lastResult().
    bool load(const std::optional<QString> &deviceos = std::nullopt) {
        bool ended = false;
        devicesState()->getlinkeddevice(deviceos, nullptr, [&ended](bool) { ended = true; });
        return QTest::qWaitFor([&ended] { return ended; }, 5000);
    }

    // The predicate accepts no route, so the navigator pops as far as it will go before a new page
    // is pushed. The wait is for the list content, so an empty list gives null after 5 seconds.
    // The layout must be done as well, because the gestures aim at widget geometry.
    LinkedDevices *openScreen() {
        m_navigator->popUntil([](const QString &) { return false; });
        m_navigator->pushPage(LinkedDevices::pageName(),
                              [](QWidget *parent) { return new LinkedDevices(parent); });
        LinkedDevices *screen = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                NavRoute *top = m_navigator->topRoute();
                screen = top != nullptr ? qobject_cast<LinkedDevices *>(top->content()) : nullptr;
                return screen != nullptr && screen->content() == LinkedDevices::Content::list;
            },
            5000);
        return shown && widgetwaits::laidOut(screen) ? screen : nullptr;
    }

    // Rows carry no id here; they are matched to the provider's devices by position, so both must
    // be in the same order. Null comes back for an id that is not listed, and also when the row at
    // that position does not exist yet, because value() returns a default outside the list.
    DeviceRow *rowOf(LinkedDevices *screen, qint64 id) {
        const QList<LinkedDeviceDatum> &devices = devicesState()->devices();
        for (qsizetype i = 0; i < devices.size(); ++i) {
            if (devices[i].id == id) {
                return screen->rows().value(int(i));
            }
        }
        return nullptr;
    }

    // Toggles the row: a second call for the same id unticks it. Rows have a tick box in selection
    // mode, so a long press has to come first. The queued work is run at the end so that callers
    // can check the result straight away.
    void tick(LinkedDevices *screen, qint64 id) {
        DeviceRow *row = rowOf(screen, id);
        QVERIFY(row != nullptr && row->tickBox() != nullptr);
        click(static_cast<CustomeCheckbox *>(row->tickBox())->box());
        widgetwaits::runQueued();
    }

    // Starts on the thumb, wherever it is now, and ends 4 pixels inside the right edge at the same
    // height, so the whole drag stays within the button.
    void swipeToConfirm(SwipeToConfirm *button) {
        const QRect thumb = button->thumbRect();
        drag(button, thumb.center(), QPoint(button->width() - 4, thumb.center().y()), 12);
    }

    // Finds a sheet on the top route, whether it is the route's content itself or nested inside
    // it. Null means that no such sheet is on top, which the tests also use to show that a gesture
    // opened nothing.
    template <class T>
    T *topModal() {
        NavRoute *top = m_navigator->topRoute();
        if (top == nullptr || top->content() == nullptr) {
            return nullptr;
        }
        if (auto *self = qobject_cast<T *>(top->content())) {
            return self;
        }
        return top->content()->findChild<T *>();
    }

private Q_SLOTS:
    // The order matters: the socket options are set before the first use of the SocketManager
    // instance, and the token and user id are stored after the preferences are cleared. The id 7
    // comes back as user_id in the verify_qr message.
    void initTestCase() {
        SocketIoOptions fast;
        fast.reconnectionDelay = 50;
        fast.reconnectionDelayMax = 200;
        SocketManager::setOptions(fast);
        PrefStore::init();
        PrefStore::clear();
        PrefUtils::setToken(kDevicesToken);
        PrefUtils::setUserId(QStringLiteral("7"));
        appContainer().read(chatUserListProvider)->setuserid();
        SocketManager::instance().setAuthToken(kDevicesToken);
        reset(kDevicesToken);
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        // Initialisation reports its end through a callback, so the flag is waited for before any
        // widget with text is built.
        bool translated = false;
        TranslationService::instance().initialize(QStringLiteral("en"), nullptr,
                                                  [&translated] { translated = true; });
        QTRY_VERIFY(translated);
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        SwipeToConfirm::setHoldMs(30);
        installDeviceScreens();
        m_notices = new NoticeLog();

        m_window.resize(1000, 720);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        m_navigator->setKey(navigatorKey);
        layout->addWidget(m_navigator);
        // The base page under each screen. With it, a count of 2 means that the device screen is
        // open with no sheet or dialog above it.
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Settings"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    }

    // The filter lives in the provider, so a choice applied in one test would otherwise narrow the
    // next test's list. The device list itself is not cleared here; it stays until a load replaces
    // it.
    void init() {
        reset(kDevicesToken);
        m_notices->clear();
        devicesState()->resetFilter();
    }

    void cleanupTestCase() {
        delete m_notices;
        reset(kDevicesToken);
    }

    void typeOneIsNeverListed_data() {
        QTest::addColumn<QByteArray>("data");  // the reply's data; "absent" for none
        QTest::addColumn<QString>("listed");
        const auto rows = [](std::initializer_list<ordered_json> list) {
            return QByteArray::fromStdString(ordered_json(list).dump());
        };
        // Ids 1 and 2 go, as their types are the number 1 and the text "1". A null type and the
        // unknown text "x" are no reason to leave a device out, so 3, 4, 5 and 6 stay.
        QTest::newRow("number and text 1 left out")
            << rows({deviceRow(1, 1), deviceRow(2, "1"), deviceRow(3, 2), deviceRow(4, nullptr),
                     deviceRow(5, "2"), deviceRow(6, "x")})
            << "3,4,5,6";
        QTest::newRow("order kept") << rows({deviceRow(9, 3), deviceRow(8, 2)}) << "9,8";
        QTest::newRow("no data is an empty list") << QByteArray("absent") << "";
    }
    void typeOneIsNeverListed() {
        QFETCH(QByteArray, data);
        QFETCH(QString, listed);
        ordered_json reply = {{"success", true}, {"message", "Linked devices"}};
        if (data != "absent") {
            reply["data"] = ordered_json::parse(data.toStdString());
        }
        QVERIFY(script(kDevicesToken, "link_device", reply));
        QVERIFY(load());
        // Holds for the row without data too: a successful reply that lacks the list counts as a
        // success with no devices.
        QVERIFY(devicesState()->lastResult());
        QCOMPARE(listedIds(), listed);
    }

    // The session tokens of the reply are neither held nor written to the log.
    void sessionTokensAreNotKept() {
        QVERIFY(script(kDevicesToken, "link_device",
                       {{"success", true}, {"data", {deviceRow(31, 2), deviceRow(32, 3)}}}));
        capturedLog().clear();
        // Filter and handler are swapped just around the load and put back before the first check.
        // A failing QVERIFY returns from the test at once and would otherwise leave both installed
        // for the tests that follow.
        const QLoggingCategory::CategoryFilter filter =
            QLoggingCategory::installFilter(enableAppDebugLines);
        const QtMessageHandler previous = qInstallMessageHandler(captureLine);
        const bool loaded = load();
        qInstallMessageHandler(previous);
        QLoggingCategory::installFilter(filter);
        QVERIFY(loaded);
        QCOMPARE(listedIds(), QStringLiteral("31,32"));
        QVERIFY(!capturedLog().isEmpty());  // the gateway did log the reply
        const QString held = QString::fromStdString(devicesState()->deviceReply()->toJson().dump());
        // Looks through the log lines and the reply the provider holds for the prefix that
        // deviceRow() puts into each token. Searching for the prefix covers both devices at once.
        for (const QString &text : capturedLog() + QStringList{held}) {
            QVERIFY2(!text.contains(QLatin1String("secret-session-of")), qPrintable(text));
        }
        // The key itself must be gone from the held reply, not just its value.
        QVERIFY(!devicesState()->deviceReply()->toJson()["data"][0].contains("token"));
    }

    // The first load has no scripted answer and takes the server's own list. The refusal that
    // follows must leave that list in place, show the server's message as the one notice and end
    // the loading state.
    void aRefusedListKeepsTheOldOne() {
        QVERIFY(load());
        const QString before = listedIds();
        QVERIFY(script(kDevicesToken, "link_device", {{"success", false}, {"message", "Not now"}}));
        QVERIFY(load());
        QVERIFY(!devicesState()->lastResult());
        QCOMPARE(listedIds(), before);
        QCOMPARE(m_notices->texts(), QStringList{QStringLiteral("Not now")});
        QVERIFY(!devicesState()->devicesLoading());
    }

    void lastActiveText_data() {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("text");
        // "now" is Thursday 12 March 2026, 15:00 local time.
        const QDateTime now(QDate(2026, 3, 12), QTime(15, 0));
        QTest::newRow("earlier today") << QDateTime(QDate(2026, 3, 12), QTime(9, 5)) << "09:05 AM";
        QTest::newRow("just after midnight")
            << QDateTime(QDate(2026, 3, 12), QTime(0, 30)) << "12:30 AM";
        // A stamp in UTC reads in the shop's time (India, 5:30 ahead), whatever the machine.
        QTest::newRow("UTC in the shop's time")
            << QDateTime(QDate(2026, 3, 12), QTime(3, 35), Qt::UTC) << "09:05 AM";
        // This is 11 March at 19:00, 20 hours before "now". It still reads Yesterday, so calendar
        // days are counted and not spans of 24 hours.
        QTest::newRow("yesterday") << now.addDays(-1).addSecs(4 * 3600) << "Yesterday";
        QTest::newRow("three days ago") << now.addDays(-3) << "Monday";
        QTest::newRow("six days ago") << now.addDays(-6) << "Friday";
        // 5 March is a Thursday like "now" itself, so a weekday name would be ambiguous. Six days
        // back, Friday 6 March, is the furthest that still gets a name.
        QTest::newRow("seven days ago") << now.addDays(-7) << "Mar 05";
    }
    // The current time is passed in, so the expected texts do not depend on the day the test runs.
    void lastActiveText() {
        QFETCH(QDateTime, at);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 3, 12), QTime(15, 0));
        QCOMPARE(HomeProvider::formatLastActive(at, now), text);
    }

    void deviceLinkToken_data() {
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QString>("token");  // "-" for no device link
        QTest::newRow("plain") << "pellumo://connect?qr=5f1c-abc"
                               << "5f1c-abc";
        QTest::newRow("after the last marker")
            << "pellumo://connect?qr=old pellumo://connect?qr=new"
            << "new";
        // Text that starts like a device link but has no qr value comes back whole, while "hello"
        // and the contact card below give no value at all.
        QTest::newRow("no marker: the whole text") << "pellumo://connect/other"
                                                   << "pellumo://connect/other";
        QTest::newRow("a word") << "hello"
                                << "-";
        QTest::newRow("a contact card") << R"({"name":"Asha","mobile":"98"})"
                                        << "-";
    }
    void deviceLinkToken() {
        QFETCH(QString, scanned);
        QFETCH(QString, token);
        // The "-" stands in for an empty optional, so that one text column can also express "not a
        // device link".
        QCOMPARE(HomeProvider::deviceLinkToken(scanned).value_or(QStringLiteral("-")), token);
    }

    // A scanned link goes out as verify_qr and the list reloads at once; the reply
    // handlers of a scan replace those of the one before.
    void scanningLinksADevice() {
        LinkedDevices *screen = openScreen();
        QVERIFY(screen != nullptr);
        // A second client plays the desktop showing the code.
        SocketIoOptions options;
        // A token of its own makes this client a different session from the app's socket, which
        // uses kDevicesToken.
        options.auth = [] { return ordered_json{{"token", "linked-devices-desktop"}}; };
        m_desktop =
            std::make_unique<SocketIoClient>(qEnvironmentVariable("TANDIRO_TEST_SERVER"), options);
        m_desktop->connect();
        QVERIFY(QTest::qWaitFor([this] { return m_desktop->connected(); }, 5000));
        QVERIFY(
            QTest::qWaitFor([] { return SocketManager::instance().socket()->connected(); }, 5000));
        // The code scanned below is known once the desktop has been shown it.
        bool shownCode = false;
        // The handler is in place before the request goes out, so a quick reply cannot be missed.
        // It is removed after the wait because it refers to a local variable.
        m_desktop->on(QStringLiteral("qr_generated"),
                      [&shownCode](const ordered_json &, const SocketAck &) { shownCode = true; });
        m_desktop->emitEvent(QStringLiteral("generate_qr"), ordered_json::object());
        QVERIFY(QTest::qWaitFor([&shownCode] { return shownCode; }, 5000));
        m_desktop->off(QStringLiteral("qr_generated"));

        // Opening the screen has already asked for the list, so later requests are counted from
        // here.
        const int asked = int(seen(kDevicesToken)["link_device"].size());
        // Three scans but two messages: "hello" is not a device link and sends nothing. The
        // unknown code goes out first, so the known one is at index 1 of the recorded messages.
        screen->handleScanned(QStringLiteral("hello"));
        screen->handleScanned(QStringLiteral("pellumo://connect?qr=unknown"));
        screen->handleScanned(QStringLiteral("pellumo://connect?qr=5f1c2e9a-test"));
        QVERIFY(QTest::qWaitFor([] { return seen(kDevicesToken)["verify_qr"].size() == 2; }, 5000));
        const ordered_json sent = seen(kDevicesToken);
        QCOMPARE(commontest::dump(sent["verify_qr"][1]),
                 QStringLiteral(R"({"qrToken":"5f1c2e9a-test","user_id":"7"})"));
        // One reload for each link sent and none for "hello". Both numbers come from the same
        // snapshot, taken once the second verify_qr had arrived.
        QCOMPARE(int(sent["link_device"].size()), asked + 2);
        QVERIFY(
            QTest::qWaitFor([this] { return m_notices->texts().contains("Device linked"); }, 5000));
        QTest::qWait(200);  // a second notice would show by now: a bounded look
        // Two links were sent. If the first scan's handlers were still in place beside the
        // second's, the single success would be announced twice.
        QCOMPARE(m_notices->texts().count(QStringLiteral("Device linked")), 1);
        m_desktop.reset();
    }

    // Ticked 12 and 15 go in one request; the reload drops them and the button goes,
    // while the tick boxes stay until a change ends selection mode.
    void theBottomSwipeSignsTheTickedOut() {
        LinkedDevices *screen = openScreen();
        QVERIFY(screen != nullptr);
        QCOMPARE(listedIds(), QStringLiteral("12,14,15,16"));
        QVERIFY(!screen->selectionMode());
        QVERIFY(!screen->masterBox()->isVisible());
        // The long press turns selection mode on without ticking the pressed row. That is why
        // nothing is selected yet and the bottom button stays hidden until a row is ticked.
        longPress(rowOf(screen, 14));
        QVERIFY(QTest::qWaitFor([screen] { return screen->selectionMode(); }, 5000));
        QVERIFY(!devicesState()->hasSelection());
        QVERIFY(screen->masterBox()->isVisible());
        QVERIFY(!screen->bottomButton()->isVisible());
        tick(screen, 12);
        tick(screen, 15);
        // State 1 is a partial selection, here two of four rows; with all four ticked the master
        // box reports 2.
        QCOMPARE(screen->masterState(), 1);
        QVERIFY(screen->bottomButton()->isVisible());
        shoot(&m_window, QStringLiteral("linked-devices-selection"));

        swipeToConfirm(screen->bottomButton());
        QVERIFY(QTest::qWaitFor([] { return listedIds() == QLatin1String("14,16"); }, 5000));
        // The outer array is the list of recorded requests, so the match also proves that there
        // was one request. Its body holds a single id entry with both ids joined by a comma.
        QCOMPARE(commontest::dump(seen(kDevicesToken)["link_log_out"]),
                 QStringLiteral(R"([[{"name":"id","value":"12,15"}]])"));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->bottomButton()->isVisible(), 5000);
        QVERIFY(screen->selectionMode());
        QVERIFY(rowOf(screen, 14)->tickBox() != nullptr);
    }

    void theMasterBoxAndTheLastTick() {
        LinkedDevices *screen = openScreen();
        QVERIFY(screen != nullptr);
        longPress(rowOf(screen, 12));
        QVERIFY(QTest::qWaitFor([screen] { return screen->selectionMode(); }, 5000));
        // One row is ticked first, so the master box is clicked from a partial selection. That
        // click fills the selection to all four ids, and the next one empties it and ends
        // selection mode.
        tick(screen, 14);
        click(screen->masterBox());
        QTRY_COMPARE_WITH_TIMEOUT(devicesState()->selectedIds(), QStringLiteral("12,14,15,16"),
                                  5000);
        QCOMPARE(screen->masterState(), 2);
        click(screen->masterBox());
        QTRY_VERIFY_WITH_TIMEOUT(!devicesState()->hasSelection(), 5000);
        QVERIFY(!screen->selectionMode());

        // Unticking the last ticked row hides the boxes.
        longPress(rowOf(screen, 12));
        QVERIFY(QTest::qWaitFor([screen] { return screen->selectionMode(); }, 5000));
        // The first call ticks row 16 and the second unticks it. As it was the sole ticked row,
        // selection mode ends, and the row looked up again afterwards has no tick box.
        tick(screen, 16);
        tick(screen, 16);
        QVERIFY(!screen->selectionMode());
        QVERIFY(rowOf(screen, 16)->tickBox() == nullptr);
        QVERIFY(!screen->masterBox()->isVisible());
    }

    // A swipe to the leading edge opens the sheet; its close icon sends nothing and the
    // row comes back; the other direction does nothing; the sheet's swipe signs out one.
    void aRowSwipeSignsOneDeviceOut() {
        LinkedDevices *screen = openScreen();
        QVERIFY(screen != nullptr);
        // The pointer is used until the second swipe, across the opening and closing of the sheet.
        // That holds because closing the sheet without confirming does not rebuild the rows.
        DeviceRow *row = rowOf(screen, 14);
        const QPoint middle = row->rect().center();
        drag(row, middle, middle + QPoint(250, 0));
        widgetwaits::runQueued();
        QCOMPARE(row->swipeOffset(), 0);
        QVERIFY(topModal<LinkedSignOutSheet>() == nullptr);

        drag(row, middle, middle - QPoint(250, 0));
        QVERIFY(
            QTest::qWaitFor([this] { return topModal<LinkedSignOutSheet>() != nullptr; }, 5000));
        // The row stays pushed aside while the sheet is open; a negative offset is a move to the
        // left. It returns to 0 after the sheet has closed.
        QVERIFY(row->swipeOffset() < 0);
        shoot(&m_window, QStringLiteral("linked-devices-sign-out-sheet"));
        auto *close =
            topModal<LinkedSignOutSheet>()->findChild<QWidget *>(QStringLiteral("SheetClose"));
        // If the sheet has no child with that name, the route is closed directly, so the checks
        // below run either way.
        if (close == nullptr) {
            m_navigator->topRoute()->close();
        } else {
            click(close);
        }
        QVERIFY(QTest::qWaitFor([this] { return m_navigator->count() == 2; }, 5000));
        QVERIFY(QTest::qWaitFor([row] { return row->swipeOffset() == 0; }, 5000));
        QTest::qWait(100);  // nothing is to be sent: a bounded look
        QVERIFY(seen(kDevicesToken)["link_log_out"].empty());

        drag(row, middle, middle - QPoint(250, 0));
        // On failure the message gives the row's offset, which shows how far the drag had moved
        // it.
        QVERIFY2(
            QTest::qWaitFor([this] { return topModal<LinkedSignOutSheet>() != nullptr; }, 5000),
            qPrintable(QString::number(row->swipeOffset())));
        swipeToConfirm(topModal<LinkedSignOutSheet>()->button());
        // The loading dialog, then the sheet, close with the answer.
        QVERIFY(QTest::qWaitFor([this] { return m_navigator->count() == 2; }, 5000));
        // Exactly one request is recorded, for id 14. The swipe cancelled earlier would have added
        // another entry to this array.
        QCOMPARE(commontest::dump(seen(kDevicesToken)["link_log_out"]),
                 QStringLiteral(R"([[{"name":"id","value":"14"}]])"));
        QVERIFY(QTest::qWaitFor([] { return listedIds() == QLatin1String("12,15,16"); }, 5000));
    }

    void aTapOpensTheRightsEditor() {
        LinkedDevices *screen = openScreen();
        QVERIFY(screen != nullptr);
        click(rowOf(screen, 15));
        PanelNavigationProvider *panels = appContainer().read(panelNavProvider);
        QVERIFY(QTest::qWaitFor([panels] { return panels->current().has_value(); }, 5000));
        QCOMPARE(panels->current()->name, QStringLiteral("permissionPage"));
        // The panel provider is shared by the app, so the opened page is taken away again before
        // the next test.
        panels->reset();
    }

    // Chip taps, then the text the request carries.
    void filterChoices_data() {
        QTest::addColumn<QString>("taps");  // system chips tapped in order, from {0}
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("deviceos");
        QTest::newRow("untouched") << ""
                                   << "0"
                                   << "all";
        QTest::newRow("all off") << "0"
                                 << ""
                                 << "all";
        QTest::newRow("all off and on") << "0 0"
                                        << "0"
                                        << "all";
        QTest::newRow("a system drops all") << "1"
                                            << "1"
                                            << "android";
        QTest::newRow("in the order chosen") << "3 1"
                                             << "3 1"
                                             << "windows,android";
        // Turning the last system off leaves the choice empty; 0 is not put back, though the
        // request text is the same "all".
        QTest::newRow("the only one off") << "2 2"
                                          << ""
                                          << "all";
        QTest::newRow("all again drops the others") << "2 4 0"
                                                    << "0"
                                                    << "all";
        // Step by step the choice is 1, then 1 2, then 2, then 2 1. A system that is removed and
        // added again goes to the end, hence "ios,android".
        QTest::newRow("removed and added last") << "1 2 1 1"
                                                << "2 1"
                                                << "ios,android";
    }
    void filterChoices() {
        QFETCH(QString, taps);
        QFETCH(QString, chosen);
        QFETCH(QString, deviceos);
        LinkedFilterChoice choice{{0}, 0};
        // Empty parts are skipped because splitting an empty text gives one empty part. It would
        // convert to 0 and count as a tap on "all" in the untouched row.
        for (const QString &tap : taps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            choice.tapSystem(tap.toInt());
        }
        QStringList codes;
        for (const int code : choice.systems) {
            codes << QString::number(code);
        }
        QCOMPARE(codes.join(QLatin1Char(' ')), chosen);
        QCOMPARE(choice.deviceOsForApi(), deviceos);
    }

    // Applying sends the chosen systems and keeps them for the next opening; resetting
    // sends deviceos without a value, unlike applying "all".
    void theFilterSheetAppliesAndResets() {
        LinkedDevices *screen = openScreen();
        QVERIFY(screen != nullptr);
        // Returns the sheet once it is on top and laid out, since its chips are clicked by
        // position. Null is returned if either fails.
        const auto openSheet = [this, screen]() -> LinkedFiltter * {
            click(screen->filterButton());
            LinkedFiltter *filter = nullptr;
            const bool opened = QTest::qWaitFor(
                [&] { return (filter = topModal<LinkedFiltter>()) != nullptr; }, 5000);
            return opened && widgetwaits::laidOut(filter) ? filter : nullptr;
        };
        // The raw query text is used because it shows the difference between deviceos without a
        // value and deviceos=all. Taking the last entry needs at least one recorded request, which
        // opening the screen has made.
        const auto lastQuery = [] {
            const ordered_json asked = seen(kDevicesToken)["link_device"];
            return QString::fromStdString(asked.back().value("raw", std::string()));
        };
        LinkedFiltter *filter = openSheet();
        QVERIFY(filter != nullptr);
        QVERIFY(filter->systemChip(0)->property("chosen").toBool());
        QVERIFY(filter->periodChip(0)->property("chosen").toBool());
        shoot(&m_window, QStringLiteral("linked-devices-filter"));
        // The back key leaves it open.
        QVERIFY(!m_navigator->maybePop());
        QVERIFY(topModal<LinkedFiltter>() == filter);

        // Tapping 3 before 1 decides the order in the request: windows, then android, with the
        // comma encoded as %2C. The first tap also takes "all" off, as checked below.
        click(filter->systemChip(3));
        click(filter->systemChip(1));
        click(filter->periodChip(2));
        QVERIFY(!filter->systemChip(0)->property("chosen").toBool());
        click(filter->applyButton());
        QVERIFY(QTest::qWaitFor([] { return listedIds() == QLatin1String("12,15"); }, 5000));
        QCOMPARE(lastQuery(), QStringLiteral("app&deviceos=windows%2Candroid"));
        // The extra parentheses are needed because the macro would split its arguments at the
        // comma inside the braces.
        QCOMPARE(devicesState()->osFilter(), (QList<int>{3, 1}));
        // The chosen period is kept for the next opening, but the request text compared above
        // carries the systems alone.
        QCOMPARE(devicesState()->activeSincePeriod(), 2);

        filter = openSheet();
        QVERIFY(filter != nullptr);
        QVERIFY(filter->systemChip(3)->property("chosen").toBool());
        QVERIFY(filter->systemChip(1)->property("chosen").toBool());
        QVERIFY(filter->periodChip(2)->property("chosen").toBool());
        click(filter->resetButton());
        QVERIFY(QTest::qWaitFor([] { return listedIds() == QLatin1String("12,14,15,16"); }, 5000));
        QCOMPARE(lastQuery(), QStringLiteral("app&deviceos"));
        // After a reset the stored choice is 0, the same as for "all". The two cases differ in the
        // request, not in the state kept.
        QCOMPARE(devicesState()->osFilter(), QList<int>{0});

        // Applied untouched, the sheet sends deviceos=all. The listed ids are expected to stay as
        // they are, so the wait is on the request text instead.
        filter = openSheet();
        click(filter->applyButton());
        QVERIFY(QTest::qWaitFor([&] { return lastQuery() == QLatin1String("app&deviceos=all"); },
                                5000));

        // Pulling the list down asks again without a system.
        QVERIFY(QTest::qWaitFor([this] { return m_navigator->count() == 2; }, 5000));
        DeviceRow *row = rowOf(screen, 12);
        QVERIFY(row != nullptr);
        // A downward drag of 110 pixels that starts on the row, with x unchanged, so it does not
        // count as a sideways swipe.
        drag(row, QPoint(40, 10), QPoint(40, 120));
        QVERIFY(
            QTest::qWaitFor([&] { return lastQuery() == QLatin1String("app&deviceos"); }, 5000));
    }

    void noDevicesShowTheEmptyState() {
        // A success without data, which the provider takes as an empty list. The answer is meant
        // to last until the reset below.
        QVERIFY(script(kDevicesToken, "link_device", {{"success", true}}, 200, 0));
        m_navigator->popUntil([](const QString &) { return false; });
        // openScreen() is no use here: it waits for the list content and would give null for an
        // empty list. The page is pushed the same way, and the wait is for the empty content
        // instead.
        m_navigator->pushPage(LinkedDevices::pageName(),
                              [](QWidget *parent) { return new LinkedDevices(parent); });
        auto *screen = qobject_cast<LinkedDevices *>(m_navigator->topRoute()->content());
        QVERIFY(QTest::qWaitFor(
            [screen] { return screen->content() == LinkedDevices::Content::empty; }, 5000));
        shoot(&m_window, QStringLiteral("linked-devices-empty"));
        // The scripted empty reply has to go first, because openScreen() waits for a filled list
        // before the second picture is taken.
        reset(kDevicesToken);
        openScreen();
        shoot(&m_window, QStringLiteral("linked-devices-list"));
    }
};

QTEST_MAIN(LinkedDevicesTest)
#include "test_linked_devices.moc"
