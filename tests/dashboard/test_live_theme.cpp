/*
 * Opens screens in a real home shell, switches the theme while they stay open, and measures the
 * contrast of the texts in a picture of the window. Each data row names a screen and a starting
 * theme; home() clears what the last row left, an opener clicks its way to the screen, and
 * unreadable() grabs and measures until the texts hold still. The window, navigator, token and
 * app-wide theme and language are shared by the rows, so whatever changes them has to put them
 * back or set them again. Row numbers decide which shard runs a row.
 */
#include <QAbstractButton>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "RealShellSetup.h"
#include "TextContrast.h"
#include "billview/settle/BillInvoiceCard.h"
#include "billview/view/BillInvoiceScreen.h"
#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "businessprofile/BusinessCreate.h"
#include "components/MaterialIcon.h"
#include "components/TextElement.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/i18n/TranslationService.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketManager.h"
#include "core/theme/AppFonts.h"
#include "dashboard/DashboardLists.h"
#include "dashboard/PosMoreScreen.h"
#include "home/BottomBar.h"
#include "home/HomeRoutes.h"
#include "settings/LanguageScreen.h"
#include "settings/ThemeChoice.h"
#include "settings/ThemeScreen.h"
#include "shared/BillsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "shared/CommonTestSupport.h"
#include "shared/RestaurantTestSupport.h"
#include "shared/TestShards.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenKeys.h"
#include "ui/ScreenNotices.h"
#include "ui/ScreenRegistry.h"
#include "ui/ThinScrollBarStyle.h"
#include "ui/TranslationScope.h"

using namespace textcontrast;

// A theme change on open screens in the real home shell: every visible text of the
// dashboard, the settings, the floor, a bill, the item list, the business profile
// wizard, the sale editor, the parties and a party's ledger, and the printer settings stays
// readable (at least 3:1 against what is drawn behind it) after the switch, both ways; the theme
// and language choosers follow too.
class LiveThemeTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    Navigator *m_navigator = nullptr;
    QString m_token;

    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }
    BottomBar *shell() { return realshell::shell(m_navigator); }
    // Zero width counts as not shown, because a widget can be visible to Qt before its layout has
    // given it any room.
    static bool shown(const QWidget *w) { return w != nullptr && w->isVisible() && w->width() > 0; }

    QWidget *topScreen() { return realshell::topScreen(m_navigator); }

    // Looks the name up afresh on each poll, since the widget may not exist yet or may be rebuilt
    // meanwhile. Only the first match in the tree is considered, so a hidden widget of the same
    // name found earlier hides a later one. Returns null after 8 seconds.
    QWidget *waitShown(QWidget *in, const QString &name) {
        QWidget *found = nullptr;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                found = in->findChild<QWidget *>(name);
                return shown(found);
            },
            8000));
        return shown(found) ? found : nullptr;
    }

    // A null widget fails the test here but returns only from this helper. The opener that called
    // it goes on, so openers still have to cope with their next wait finding nothing.
    void click(QWidget *widget) {
        QVERIFY(widget != nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Back to the dashboard with no page above it.
    void home() {
        // Pops pages until the route on top is the one holding the shell's panels, or until
        // nothing more can be popped. Only then is the panel side reset, which leaves the root
        // screen on view for the tile clicks of the openers.
        while (m_navigator->topRoute() != nullptr && !m_navigator->topRoute()->holdsPanels() &&
               m_navigator->canPop()) {
            m_navigator->pop();
        }
        panel()->reset();
        QVERIFY(QTest::qWaitFor([this] { return shown(shell()->rootScreen()); }, 3000));
    }

    // The choice is passed as a number, 2 for dark and 1 for light, and is complete only when the
    // callback runs. Checking appIsDark afterwards makes sure that the measurements which follow
    // are taken in the theme the test believes it is in.
    void setTheme(bool dark) {
        bool done = false;
        ThemeChoice::choose(dark ? 2 : 1, nullptr, Completion<>([&done] { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 3000));
        QCOMPARE(appIsDark, dark);
    }

    // The outcome of one pass over one picture. The readings also serve as a fingerprint: two
    // passes with equal lists mean that nothing moved, changed colour or was rebuilt between them.
    struct Check {
        QStringList faults;
        QStringList readings;  // every text measured, where and how it read
        int readIn = 0;        // texts measured inside the screen asked about
    };

    // Every visible text of the window (or of a sheet on it) that reads below 3:1 in the
    // window's picture, once the window has settled (entrance animations and rebuilds done)
    // and the texts read as they did in the picture before; the screen asked about must show
    // texts of its own. A spinner or a looping picture elsewhere keeps no text from being
    // read. The last picture is kept for a look.
    QStringList unreadable(const QString &shotName, QWidget *within = nullptr,
                           QWidget *screen = nullptr) {
        Check result;
        QImage picture;
        QStringList before;
        // The result is dropped on purpose: a spinner may keep the window from ever settling, and
        // the loop below judges by the texts themselves.
        static_cast<void>(widgetwaits::settled(&m_window));
        static_cast<void>(QTest::qWaitFor(
            [&] {
                picture = m_window.grab().toImage().convertToFormat(QImage::Format_RGB32);
                result = check(picture, within != nullptr ? within : &m_window, screen);
                // The first pass has nothing to compare with, so where any text is measured at
                // least two equal passes are needed. If pass 1 reads a label in the old colour and
                // pass 2 in the new one, pass 2 differs and pass 3 is the earliest that can end
                // the wait. Faults also keep it going, because a late repaint may still cure them.
                const bool settled = result.readings == before;
                before = result.readings;
                return settled && result.faults.isEmpty() && (!screen || result.readIn > 0);
            },
            // A loaded machine may take seconds to run the queued rebuilds.
            20000));
        // The picture is saved whether or not there are faults, under the name given, so a later
        // run with the same name replaces it. The folder comes from the build as a macro.
        const QString dir = QStringLiteral(TANDIRO_THEME_SHOTS);
        QDir().mkpath(dir);
        picture.save(dir + QLatin1Char('/') + shotName + QStringLiteral(".png"));
        // Without this a blank screen would pass, having no text that could be faulty. It applies
        // only when the caller names a screen.
        if (screen != nullptr && result.readIn == 0) {
            result.faults << QStringLiteral("no text of the screen is shown");
        }
        return result.faults;
    }

    // One pass over the descendants of within; within itself is not among them. The texts are
    // found through the widgets but judged by the pixels of the picture, so the colours are those
    // really drawn, whatever the palettes say.
    Check check(const QImage &picture, QWidget *within, QWidget *screen) {
        Check result;
        for (QWidget *widget : within->findChildren<QWidget *>()) {
            const QString text = textOf(widget).trimmed();
            if (text.isEmpty() || !widget->isVisible()) {
                continue;
            }
            // visibleRegion leaves out what parents clip away, such as rows scrolled out of view.
            // It is in the widget's own coordinates, so it is moved to window coordinates before
            // it is cut to the picture.
            const QRect area = widget->visibleRegion()
                                   .boundingRect()
                                   .translated(widget->mapTo(&m_window, QPoint()))
                                   .intersected(picture.rect());
            // Slivers hold too few pixels to tell ink from background. A label 100 wide and 20
            // high with 16 of its rows scrolled away leaves an area of 100x4, which is under 6
            // high and is skipped.
            if (area.width() < 4 || area.height() < 6) {
                continue;
            }
            // Counted only after the size test, so a text that is merely a sliver does not prove
            // that the screen shows any.
            if (screen != nullptr && screen->isAncestorOf(widget)) {
                ++result.readIn;
            }
            const Reading reading = read(picture.copy(area));
            // The widget's address is part of the reading, so a label that was rebuilt with the
            // same text, place and colours still counts as a change. All the values go into one
            // arg() call, so a percent sign inside the text is not taken for a place marker.
            result.readings << QStringLiteral("%1 %2 %3,%4 %5x%6: %7 on %8")
                                   .arg(QString::number(quintptr(widget), 16), text.left(30),
                                        QString::number(area.x()), QString::number(area.y()),
                                        QString::number(area.width()),
                                        QString::number(area.height()), hex(reading.ink),
                                        hex(reading.background));
            // Exactly 3.0 passes. The ratio is printed with two decimals but compared unrounded,
            // so a reading of 2.996 is reported as a fault that says 3.00:1.
            if (reading.ratio < 3.0) {
                result.faults << QStringLiteral("%1 %2 \"%3\": %4 on %5 (%6:1)")
                                     .arg(QString::fromLatin1(widget->metaObject()->className()),
                                          widget->objectName(), text.left(30), hex(reading.ink),
                                          hex(reading.background))
                                     .arg(reading.ratio, 0, 'f', 2);
            }
        }
        return result;
    }

    using Opener = std::function<QWidget *()>;

    QWidget *openDashboard() { return shell()->rootScreen(); }

    // Starts from a tile on the shell's root screen, so it works only after home(). The settings
    // are recognised by object name, which keeps the page that was on top before the click from
    // being taken for them.
    QWidget *openSettings() {
        click(waitShown(shell()->rootScreen(), QStringLiteral("DashboardSettings")));
        QWidget *settings = nullptr;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                settings = topScreen();
                return settings != nullptr &&
                       settings->objectName() == QLatin1String("SettingScreen") && shown(settings);
            },
            5000));
        return settings;
    }

    QWidget *openSettingsPage() {
        QWidget *settings = openSettings();
        if (settings == nullptr) {
            return nullptr;
        }
        click(waitShown(settings, QStringLiteral("SettingsRow:settings")));
        QWidget *page = nullptr;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                page = topScreen();
                return page != nullptr && page->objectName() == QLatin1String("SettingsAccount") &&
                       shown(page);
            },
            5000));
        return page;
    }

    // The floor with a guest seated and selected at the first table.
    QWidget *openFloor() {
        // The order matters here: the server's state for this token is reset, the two-table floor
        // is posted, and the provider reloads the tables of the selected business. Only then is
        // the tile clicked, so the floor opens on tables that are already known.
        restauranttest::reset(m_token);
        const bool floorSet =
            commontest::call(
                HttpMethod::post, QStringLiteral("test/restaurant/floor"),
                {{"token", m_token.toStdString()}, {"tables", "restaurant/floor_two_tables.json"}})
                .value("status", false);
        if (!floorSet) {
            return nullptr;
        }
        bool loaded = false;
        appContainer()
            .read(restaurantProvider)
            ->RestroTableList(appContainer().read(addBusinesProvider)->selectedBusinessId(),
                              nullptr, true, Completion<bool>([&loaded](bool) { loaded = true; }));
        if (!QTest::qWaitFor([&loaded] { return loaded; }, 5000)) {
            return nullptr;
        }
        click(waitShown(shell()->rootScreen(), QStringLiteral("QuickAction:tables")));
        QWidget *floor = nullptr;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                // The floor is a panel page inside the shell, so it is asked for through the panel
                // provider and recognised by the module's name. There may be no module yet, and
                // its screen may be null.
                const auto module = panel()->modulePage();
                floor = module ? module->screen.data() : nullptr;
                return floor != nullptr && module->name == QLatin1String("RestroTable") &&
                       shown(floor);
            },
            5000));
        if (floor == nullptr) {
            return nullptr;
        }
        click(waitShown(floor, QStringLiteral("AddGuest:11")));
        // Waits for the guest's row, since seating a guest is not finished when the click returns.
        // A row counts with or without text after the colon.
        static_cast<void>(QTest::qWaitFor(
            [floor] {
                return floor->findChild<QWidget *>(QStringLiteral("GuestRow:")) ||
                       !floor->findChildren<QWidget *>(QRegularExpression("^GuestRow:")).isEmpty();
            },
            5000));
        return floor;
    }

    // The screen on top once it is the one named and shown.
    QWidget *waitTop(const QString &name) {
        // This overload compares the object name and wants the match to be exact. The one taking a
        // const char * compares classes instead, so the type of the argument decides which test is
        // made.
        QWidget *screen = nullptr;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                screen = topScreen();
                return screen != nullptr && screen->objectName() == name && shown(screen);
            },
            8000));
        return screen != nullptr && screen->objectName() == name ? screen : nullptr;
    }

    QWidget *openFromTile(const QString &tile, const QString &name) {
        click(waitShown(shell()->rootScreen(), tile));
        return waitTop(name);
    }

    QWidget *openSaleEditor() {
        return openFromTile(QStringLiteral("NewInvoiceTile"), QStringLiteral("NewInvoiceTab"));
    }

    // Finds the row through the screen's own entries instead of a fixed name. The words are
    // matched in English, so the app must be in English at this point; choosers() switches back to
    // it before it ends.
    QWidget *openPrinterSettings() {
        auto *more = qobject_cast<PosMoreScreen *>(
            openFromTile(QStringLiteral("QuickAction:more"), QStringLiteral("PosMoreScreen")));
        if (more == nullptr) {
            return nullptr;
        }
        const QRegularExpression printers(QStringLiteral("printer"),
                                          QRegularExpression::CaseInsensitiveOption);
        for (const auto &entry : more->_buildEntries()) {
            // An entry titled "Label printer" contains "printer" too, so titles with "label" are
            // passed over; that one leads to a different screen.
            if (!entry.title.contains(printers) ||
                entry.title.contains(QLatin1String("label"), Qt::CaseInsensitive)) {
                continue;
            }
            QWidget *row = waitShown(more, QStringLiteral("MoreRow:") + entry.title);
            if (row == nullptr) {
                return nullptr;
            }
            // The row may lie below the visible part of the list, so it is scrolled into view
            // before it is clicked.
            more->scrollArea()->ensureWidgetVisible(row);
            click(row);
            return waitTop(QStringLiteral("PrinterSettingsScreen"));
        }
        return nullptr;
    }

    // The parties with their dues, as the ledger tile lists them.
    QWidget *openPartyList() {
        // Reset, script, open, in this order: both replies must be waiting before the tile makes
        // the list load. A script that is refused ends the opener with null, which the test
        // reports as a screen that did not open.
        billstest::reset(m_token);
        if (!billstest::script(
                m_token, QStringLiteral("party/list"),
                {.fixture = QStringLiteral("parties/party_list.json"), .times = 0}) ||
            !billstest::script(m_token, QStringLiteral("getledger"),
                               {.fixture = QStringLiteral("dues/ledger.json"), .times = 0})) {
            return nullptr;
        }
        QWidget *list =
            openFromTile(QStringLiteral("QuickAction:ledger"), QStringLiteral("PartyListScreen"));
        if (list == nullptr) {
            return nullptr;
        }
        auto *rows = list->findChild<QListView *>(QStringLiteral("partyRows"));
        // More than one row is asked for, so a list holding a single row is treated as not loaded.
        // The row count is read again after the wait, because the wait's own result is dropped.
        static_cast<void>(QTest::qWaitFor(
            [rows] { return rows != nullptr && rows->model()->rowCount() > 1; }, 8000));
        return rows != nullptr && rows->model()->rowCount() > 1 ? list : nullptr;
    }

    // One party's ledger, opened from its row in the list.
    QWidget *openPartyLedger() {
        QWidget *list = openPartyList();
        // A row takes a click once the list's entrance has run, later on a loaded machine.
        if (list == nullptr || !widgetwaits::settled(list)) {
            return nullptr;
        }
        auto *rows = list->findChild<QListView *>(QStringLiteral("partyRows"));
        // openPartyList returned the list only with at least two rows, so the last index is 1 or
        // more and the model is not null.
        const int last = rows->model()->rowCount() - 1;
        const QRect row = rows->visualRect(rows->model()->index(last, 0));
        // visualRect is in viewport coordinates and item views take their mouse input there, so
        // the viewport is clicked and not the list. The point is a third of the way along the row:
        // with a left edge of 0 and a width of 900, x is 300.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          QPoint(row.left() + row.width() / 3, row.center().y()));
        return waitTop(QStringLiteral("RecoveryDashboard"));
    }

    // The screen must not be null, and its object name becomes the name of the page. The guarded
    // pointer turns null if the screen is destroyed while its entrance runs, so the caller gets
    // null and not a dangling pointer.
    QWidget *pushMade(QWidget *screen) {
        const QPointer<QWidget> made(screen);
        m_navigator->pushPage(screen->objectName(), [screen](QWidget *) { return screen; });
        // On screen once the page's entrance has run.
        return widgetwaits::settled(made) && shown(made) ? made.data() : nullptr;
    }

    // The bill's own page, once loaded: its loading page is not what is read.
    QWidget *openBill() {
        ScreenKey::BillInvoiceScreen key;
        key.billId = QStringLiteral("4301");
        const QPointer<BillInvoiceScreen> bill = qobject_cast<BillInvoiceScreen *>(
            pushMade(ScreenRegistry::make(key, "live theme test")));
        // The lambda looks at the guarded pointer itself, so a bill that was never made, or is
        // destroyed while loading, keeps the condition false and ends in null after 8 seconds.
        const bool loaded =
            QTest::qWaitFor([&bill] { return bill && !bill->showsLoading(); }, 8000);
        return loaded ? bill.data() : nullptr;
    }

    QWidget *openItemList() {
        return pushMade(ScreenRegistry::make(ScreenKey::InvoiceProductList{}, "live theme test"));
    }

    QWidget *openWizard() {
        // The provider outlives the screen, so its page is set before the wizard is made.
        // Otherwise the wizard could open on whatever page an earlier row had left.
        appContainer().read(addBusinesProvider)->change_page_set(1);
        return pushMade(ScreenRegistry::make(ScreenKey::BusinessCreate{}, "live theme test"));
    }

    // The page the shell shows once opened by its opener: a window page or the top panel
    // page of the given class.
    QWidget *waitTop(const char *className) {
        // A plain string literal picks this overload, which asks for the class through inherits()
        // and so accepts subclasses as well. Wrapping the same text in QStringLiteral would
        // silently switch to the comparison of object names.
        QWidget *page = nullptr;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                page = topScreen();
                return page != nullptr && page->inherits(className) && shown(page);
            },
            8000));
        return page != nullptr && page->inherits(className) ? page : nullptr;
    }

    QWidget *openQuickAction(const QString &key, const char *className) {
        click(waitShown(shell()->rootScreen(), QStringLiteral("QuickAction:") + key));
        return waitTop(className);
    }

    // Goes through the More page, where rows are named after their titles. Callers therefore pass
    // the title as shown: fixed English text, or the result of translate() for titles that come
    // from the translations.
    QWidget *openFromMore(const QString &row, const char *className) {
        QWidget *more = openQuickAction(QStringLiteral("more"), "PosMoreScreen");
        if (more == nullptr) {
            return nullptr;
        }
        click(waitShown(more, QStringLiteral("MoreRow:") + row));
        return waitTop(className);
    }

    // Screens of the floor, the books, the reports and the labels, opened as a user does.
    Opener otherOpener(const QString &screen) {
        // The lambdas hold this and run only when called, so building the table opens nothing.
        // Where one branch returns nullptr and another a widget, the return type has to be written
        // out or the null cast, since a lambda cannot deduce one type from both.
        const QHash<QString, Opener> openers{
            {QStringLiteral("reportPage"),
             [this] { return openFromMore(QStringLiteral("Sale Reports"), "ReportPage"); }},
            {QStringLiteral("expenseBook"),
             [this]() -> QWidget * {
                 QWidget *book = openQuickAction(QStringLiteral("expense"), "ExpensesDashboard");
                 // Its pieces come a turn at a time once it shows: open once its entries are.
                 const bool listed =
                     book != nullptr &&
                     QTest::qWaitFor(
                         [book] {
                             // An empty book is as good as a filled one here: either the first
                             // entry card or the notice that there are none shows that the body
                             // has arrived.
                             return shown(
                                        book->findChild<QWidget *>(QStringLiteral("entryCard"))) ||
                                    shown(book->findChild<QWidget *>(QStringLiteral("noEntries")));
                         },
                         8000);
                 return listed ? book : nullptr;
             }},
            {QStringLiteral("kitchen"),
             [this] { return openQuickAction(QStringLiteral("kitchen"), "KitchenDisplayScreen"); }},
            {QStringLiteral("labelSettings"),
             [this] {
                 return openFromMore(QStringLiteral("Label printer"), "LabelPrinterListScreen");
             }},
            // The home pages: linked devices from the settings, the business form from the
            // More menu.
            {QStringLiteral("linkedDevices"),
             [this] {
                 QWidget *settings = openSettings();
                 if (settings == nullptr) {
                     return static_cast<QWidget *>(nullptr);
                 }
                 click(waitShown(settings, QStringLiteral("SettingsRow:linkedDevices")));
                 return waitTop("LinkedDevices");
             }},
            {QStringLiteral("businessEdit"),
             [this] {
                 return openFromMore(
                     TranslationService::instance().translate(QStringLiteral("businessedit")),
                     "InvoiceRegistrer");
             }},
            // The label designer, the restaurant's admin pages, the book's statistics and
            // entry sheet, and the invitation page.
            {QStringLiteral("labelDesigner"),
             [this]() -> QWidget * {
                 QWidget *list =
                     openFromMore(QStringLiteral("Label printer"), "LabelPrinterListScreen");
                 if (list == nullptr) {
                     return nullptr;
                 }
                 // The designer has no row of its own in the menu; it is reached by starting a new
                 // setting from the list of label printers.
                 click(waitShown(list, QStringLiteral("newSetting")));
                 return waitTop("LabelDesignerScreen");
             }},
            {QStringLiteral("tableAdmin"),
             [this] { return openFromMore(QStringLiteral("Tables"), "RestroTableAdd"); }},
            {QStringLiteral("foodMenu"),
             [this] {
                 return openFromMore(
                     TranslationService::instance().translate(QStringLiteral("Productcatalogue")),
                     "FoodCategoryAdd");
             }},
            {QStringLiteral("expenseStats"),
             [this]() -> QWidget * {
                 QWidget *book = openQuickAction(QStringLiteral("expense"), "ExpensesDashboard");
                 if (book == nullptr) {
                     return nullptr;
                 }
                 click(waitShown(book, QStringLiteral("openStats")));
                 QWidget *stats = waitTop("ExpenseStatsPage");
                 // Its body, not only its header.
                 return stats != nullptr && waitShown(stats, QStringLiteral("statsKind")) != nullptr
                            ? stats
                            : nullptr;
             }},
            {QStringLiteral("expenseEntry"),
             [this]() -> QWidget * {
                 QWidget *book = openQuickAction(QStringLiteral("expense"), "ExpensesDashboard");
                 if (book == nullptr) {
                     return nullptr;
                 }
                 click(waitShown(book, QStringLiteral("addEntry")));
                 // The sheet is looked for in the whole window, because it lies over the book and
                 // is not a child to be sought inside it. As it is not the top screen, readable()
                 // measures it alone.
                 return waitShown(&m_window, QStringLiteral("NewEntrySheet"));
             }},
            {QStringLiteral("shareInvite"),
             [this]() -> QWidget * {
                 QWidget *settings = openSettings();
                 if (settings == nullptr) {
                     return nullptr;
                 }
                 click(waitShown(settings, QStringLiteral("SettingsRow:share")));
                 return waitTop("ShareandInvite");
             }},
        };
        // An unknown name gives an empty function, not an error. readable() tests for that before
        // it calls the opener.
        return openers.value(screen);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(realshell::prepare());
        // exitApplication() gives access to a replaceable hook. An empty function in its place
        // keeps the shell from ending the test run through it.
        BottomBar::exitApplication() = [] {};
        m_token = QStringLiteral("livetheme-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(
            businesstest::script(m_token, QStringLiteral("my_bussinesses"),
                                 {.fixture = QStringLiteral("more/businesses.json"), .times = 0}));
        // The identity must be in place before the shell boots below, since the boot makes
        // requests with it. The socket manager keeps a token of its own and is given the same one.
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(m_token + QStringLiteral("-device"));
        PrefUtils::setUserId(QStringLiteral("7"));
        SocketManager::instance().setAuthToken(m_token);
        m_window.resize(1280, 720);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator();
        m_navigator->setKey(navigatorKey);
        // As the application holds it: a language change reaches every open screen.
        layout->addWidget(new TranslationScope(m_navigator, &m_window));
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Splashsreen"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        // From here on the shell boots as it does in the app. The first wait ends when the boot is
        // done and the dashboard is the root.
        AppRoutes::gotoBottomBar(m_navigator, false);
        QVERIFY(QTest::qWaitFor(
            [] {
                return BottomBar::bootDone() &&
                       BottomBar::lastRoot() == BottomBar::RootScreen::dashboard;
            },
            10000));
        // Finished booting does not mean that the tiles are built. The openers click tiles named
        // like this one, so the set-up waits until one of them exists.
        QVERIFY(QTest::qWaitFor(
            [this] {
                return shell()->rootScreen()->findChild<QWidget *>(
                           QStringLiteral("QuickAction:more")) != nullptr;
            },
            8000));
    }

    // The theme is app-wide and is set through the app's own chooser, so the run ends on light
    // whichever row came last.
    void cleanupTestCase() { setTheme(false); }

    // On the dark sheet the choosers' option labels read; a language chosen on the open
    // sheet retitles it and the page under it at once.
    void choosers() {
        // The test has no data rows to share out, so without this every shard would repeat it.
        if (!testshards::first()) {
            QSKIP("the choosers run in the first shard");
        }
        home();
        setTheme(true);
        QWidget *page = openSettingsPage();
        QVERIFY(page != nullptr);
        click(waitShown(page, QStringLiteral("SettingsThemeRow")));
        // Guarded because closing may destroy the sheet or only hide it; the wait after the close
        // button accepts either.
        QPointer<QWidget> sheet = waitShown(&m_window, QStringLiteral("ThemeScreen"));
        QVERIFY(sheet != nullptr);
        QVERIFY(waitShown(sheet, QStringLiteral("ThemeOption:dark")) != nullptr);
        // Only the sheet is measured, and no screen is named. The waits for the option just before
        // make sure that there are labels to read.
        QStringList faults = unreadable(QStringLiteral("theme-chooser-dark"), sheet);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        click(waitShown(sheet, QStringLiteral("ThemeClose")));
        QVERIFY(QTest::qWaitFor([&] { return sheet.isNull() || !sheet->isVisible(); }, 3000));

        click(waitShown(page, QStringLiteral("SettingsLanguageRow")));
        sheet = waitShown(&m_window, QStringLiteral("LanguageScreen"));
        QVERIFY(sheet != nullptr);
        QVERIFY(waitShown(sheet, QStringLiteral("LanguageOption:hi")) != nullptr);
        faults = unreadable(QStringLiteral("language-chooser-dark"), sheet);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

        auto *title = sheet->findChild<TextElement *>(QStringLiteral("LanguageTitle"));
        QVERIFY(title != nullptr);
        // Kept from before the switch, for two uses: to prove that the Hindi title differs, and to
        // check that the title returns at the end.
        const QString english = title->text();
        auto *hindi = qobject_cast<QRadioButton *>(
            sheet->findChild<QWidget *>(QStringLiteral("LanguageOption:hi")));
        QVERIFY(hindi != nullptr);
        // Aimed near the far end of the row, away from the button's dot: in a row 300 wide and 40
        // high the click lands at 292,20. The option must answer there too.
        QTest::mouseClick(hindi, Qt::LeftButton, {},
                          QPoint(hindi->width() - 8, hindi->height() / 2));
        QVERIFY(QTest::qWaitFor(
            [] { return TranslationProvider::instance().currentLang() == QLatin1String("hi"); },
            5000));
        // Looked up only after the current language is Hindi, otherwise this would be the English
        // text. The check that the two differ keeps a missing translation from making the next
        // comparison meaningless.
        const QString translated =
            TranslationService::instance().translate(QStringLiteral("chooselanguage"));
        QVERIFY(translated != english);
        QTRY_COMPARE_WITH_TIMEOUT(title->text(), translated, 3000);
        const QString pageTitle =
            TranslationService::instance().translate(QStringLiteral("settings"));
        // Any text element of the page may carry the title, so all are searched. The page lies
        // under the open sheet, which shows that the change reaches more than the sheet itself.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (TextElement *text : page->findChildren<TextElement *>()) {
                    if (text->text() == pageTitle) {
                        return true;
                    }
                }
                return false;
            },
            3000));
        faults = unreadable(QStringLiteral("language-chooser-hindi"), sheet);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // English has to be back before the other tests run, as several openers look for English
        // row titles. The title is checked again on the same open sheet, so the way back is tested
        // as well.
        bool back = false;
        TranslationProvider::instance().changeLanguage(QStringLiteral("en"), nullptr,
                                                       Completion<>([&back] { back = true; }));
        QVERIFY(QTest::qWaitFor([&back] { return back; }, 5000));
        QTRY_COMPARE_WITH_TIMEOUT(title->text(), english, 3000);
        setTheme(false);
    }

    void readable_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("startDark");
        // Counts every row, including those another shard runs, so a row has the same number
        // everywhere. The 23 screens in two themes take 0 to 45: partyLedger is at index 9, so its
        // row "from dark" is 2 * 9 + 1 = 19. Adding a screen here moves the starting number in
        // readableBillsAndStock_data by 2.
        int row = 0;
        for (const char *screen :
             {"dashboard",       "settings",     "settingsPage",  "floor",      "bill",
              "itemList",        "wizard",       "saleEditor",    "partyList",  "partyLedger",
              "printerSettings", "reportPage",   "expenseBook",   "kitchen",    "labelSettings",
              "linkedDevices",   "businessEdit", "labelDesigner", "tableAdmin", "foodMenu",
              "expenseStats",    "expenseEntry", "shareInvite"}) {
            for (const bool dark : {false, true}) {
                if (testshards::mine(row++)) {
                    QTest::addRow("%s from %s", screen, dark ? "dark" : "light")
                        << QString::fromLatin1(screen) << dark;
                }
            }
        }
    }

    // The screen is opened in one theme, switched to the other and back while it stays
    // open; each time every text reads.
    void readable() {
        QFETCH(QString, screen);
        QFETCH(bool, startDark);
        home();
        setTheme(startDark);
        const QHash<QString, Opener> openers{
            {QStringLiteral("dashboard"), [this] { return openDashboard(); }},
            {QStringLiteral("settings"), [this] { return openSettings(); }},
            {QStringLiteral("settingsPage"), [this] { return openSettingsPage(); }},
            {QStringLiteral("floor"), [this] { return openFloor(); }},
            {QStringLiteral("bill"), [this] { return openBill(); }},
            {QStringLiteral("itemList"), [this] { return openItemList(); }},
            {QStringLiteral("wizard"), [this] { return openWizard(); }},
            {QStringLiteral("saleEditor"), [this] { return openSaleEditor(); }},
            {QStringLiteral("partyList"), [this] { return openPartyList(); }},
            {QStringLiteral("partyLedger"), [this] { return openPartyLedger(); }},
            {QStringLiteral("printerSettings"), [this] { return openPrinterSettings(); }},
        };
        // This table is asked first and otherOpener supplies the fallback. A screen missing from
        // both gives an empty function, which the next line turns into a readable failure.
        const Opener opener = openers.value(screen, otherOpener(screen));
        QVERIFY2(opener, qPrintable(screen + QStringLiteral(" has no opener")));
        // Guarded, because a theme switch that rebuilt the screen by replacing it would delete
        // this one. The pointer would then be null and the check inside the loop would fail, which
        // is the point: the screen has to live through the switch.
        const QPointer<QWidget> open = opener();
        QVERIFY2(open != nullptr, qPrintable(screen + QStringLiteral(" did not open")));
        const QString start = startDark ? QStringLiteral("dark") : QStringLiteral("light");
        const QString other = startDark ? QStringLiteral("light") : QStringLiteral("dark");
        // A sheet is read on its own: the page under it is not what the user reads.
        QWidget *const within = open == topScreen() ? nullptr : open.data();
        QStringList faults;
        // The opposite theme comes first, then the starting one. A row from light is measured
        // after the switch to dark and after the switch back; the look it opened with is not
        // measured.
        for (const bool dark : {!startDark, startDark}) {
            setTheme(dark);
            QVERIFY(open != nullptr);
            const QString name = screen + QStringLiteral("-from-") + start + QStringLiteral("-") +
                                 (dark ? QStringLiteral("dark") : QStringLiteral("light"));
            // qGray gives a brightness from 0 to 255, and below 128 counts as dark: a window
            // colour with 32 in each channel gives 32 and is dark, white gives 255 and is light.
            if (screen == QLatin1String("wizard")) {
                // The wizard has a dark palette of its own, not a light island.
                QCOMPARE(qGray(open->palette().color(QPalette::Window).rgb()) < 128, dark);
            }
            QVERIFY2(shown(open), qPrintable(screen + QStringLiteral(" left the window")));
            // Faults are collected over both switches and reported together, each with its theme
            // in front, so a single run shows what fails in either direction.
            for (const QString &fault : unreadable(name, within, open)) {
                faults << (dark == startDark ? start : other) + QStringLiteral(": ") + fault;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

private:
    // --- The purchase return editor, the collect sheet and the stock audit

    // The debit note's editor, opened by the edit badge of its card on the dashboard.
    QWidget *openPurchaseReturn() {
        // The cards are painted by one view, so the badge is no widget that could be found by
        // name. Its place is worked out from the card's rectangle and face, and the click goes to
        // the view at that point.
        auto *bills = qobject_cast<BillCardsView *>(
            waitShown(shell()->rootScreen(), QStringLiteral("BillCardsView")));
        int row = -1;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                for (int i = 0; bills != nullptr && i < bills->count(); ++i) {
                    // There is no break, so if several cards had this number the last would be
                    // taken. The row stays at -1 until the bill has loaded.
                    row = bills->billAt(i).order_id == QLatin1String("D735-2") ? i : row;
                }
                return row >= 0;
            },
            8000));
        if (row < 0) {
            return nullptr;
        }
        const QRect edit = BillInvoiceCard::badgeRect(bills->cardRect(row), bills->faceAt(row),
                                                      BillInvoiceCard::Badge::edit);
        // Climbs to the nearest scroll area, if there is one, and brings the badge into view with
        // margins of 20 and 80. The point is mapped to the scrolled content: a badge centred at y
        // 900 in a view that starts 200 down the content is sought at 1100.
        for (QWidget *w = bills->parentWidget(); w != nullptr; w = w->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
                const QPoint at = bills->mapTo(scroll->widget(), edit.center());
                scroll->ensureVisible(at.x(), at.y(), 20, 80);
                break;
            }
        }
        // The position is relative to the view and not to the window, so it still holds after the
        // scrolling above.
        QTest::mouseClick(bills, Qt::LeftButton, {}, edit.center());
        return waitTop(QStringLiteral("PurchaseReturnCreateBill"));
    }

    // The collect sheet over a party's ledger.
    QWidget *openPayRecovery() {
        QWidget *ledger = openPartyLedger();
        if (ledger == nullptr) {
            return nullptr;
        }
        // The ledger stays open under the sheet, so the sheet is sought in the window and not in
        // the ledger.
        click(waitShown(ledger, QStringLiteral("collectButton")));
        return waitShown(&m_window, QStringLiteral("PayRecovery"));
    }

    QWidget *openStockAudit() {
        auto *more = qobject_cast<PosMoreScreen *>(
            openFromTile(QStringLiteral("QuickAction:more"), QStringLiteral("PosMoreScreen")));
        if (more == nullptr) {
            return nullptr;
        }
        // Takes the first entry with "audit" in its title, in any case of letters. As with the
        // printers, the titles must be in English, and no matching entry means null.
        for (const auto &entry : more->_buildEntries()) {
            if (!entry.title.contains(QLatin1String("audit"), Qt::CaseInsensitive)) {
                continue;
            }
            QWidget *row = waitShown(more, QStringLiteral("MoreRow:") + entry.title);
            if (row == nullptr) {
                return nullptr;
            }
            more->scrollArea()->ensureWidgetVisible(row);
            click(row);
            return waitTop("StockAudit");
        }
        return nullptr;
    }

private Q_SLOTS:
    void readableBillsAndStock_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("startDark");
        // Numbered on from the rows of readable, so the shards share both lists evenly.
        int row = 46;
        // These six rows take the numbers 46 to 51, from purchaseReturn in light to stockAudit in
        // dark.
        for (const char *screen : {"purchaseReturn", "payRecovery", "stockAudit"}) {
            for (const bool dark : {false, true}) {
                if (testshards::mine(row++)) {
                    QTest::addRow("%s from %s", screen, dark ? "dark" : "light")
                        << QString::fromLatin1(screen) << dark;
                }
            }
        }
    }

    // As readable: opened in one theme, switched to the other and back while open.
    void readableBillsAndStock() {
        QFETCH(QString, screen);
        QFETCH(bool, startDark);
        home();
        setTheme(startDark);
        const QHash<QString, Opener> openers{
            {QStringLiteral("purchaseReturn"), [this] { return openPurchaseReturn(); }},
            {QStringLiteral("payRecovery"), [this] { return openPayRecovery(); }},
            {QStringLiteral("stockAudit"), [this] { return openStockAudit(); }},
        };
        // The opener is called without a test for an empty one, which would throw
        // std::bad_function_call. Each name in the data function therefore needs an entry in the
        // table above.
        const QPointer<QWidget> open = openers.value(screen)();
        QVERIFY2(open != nullptr, qPrintable(screen + QStringLiteral(" did not open")));
        const QString start = startDark ? QStringLiteral("dark") : QStringLiteral("light");
        QStringList faults;
        for (const bool dark : {!startDark, startDark}) {
            setTheme(dark);
            // The pointer is guarded, and shown() takes null, so a screen destroyed by the switch
            // and one merely hidden by it both fail here with the same message.
            QVERIFY2(shown(open), qPrintable(screen + QStringLiteral(" left the window")));
            const QString now = dark ? QStringLiteral("dark") : QStringLiteral("light");
            // A sheet is measured on its own: the page under it is dimmed.
            QWidget *within = screen == QLatin1String("payRecovery") ? open.data() : nullptr;
            for (const QString &fault :
                 unreadable(screen + QStringLiteral("-from-") + start + QLatin1Char('-') + now,
                            within, open)) {
                faults << now + QStringLiteral(": ") + fault;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// The slots run in the order they are declared, so choosers comes before the rows that measure the
// screens. The moc output is included last because the class lives in this .cpp file.
QTEST_MAIN(LiveThemeTest)
#include "test_live_theme.moc"
