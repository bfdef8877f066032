/*
 * Opens pages from the dashboard of the real home shell, leaves them with Escape and checks that
 * they are destroyed. Each data row names the widgets to click in turn; step clicks one and waits
 * until another screen is on top, and the test keeps a weak pointer to that screen. When Escape
 * has led back to the dashboard, every pointer has to become null. The rows share one window and
 * one shell, set up once, so each has to start and end on the dashboard.
 */
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include "RealShellSetup.h"
#include "boot/MyApp.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketManager.h"
#include "dashboard/PosMoreScreen.h"
#include "home/BottomBar.h"
#include "shared/BusinessTestSupport.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"

// A day at the counter opens and leaves the same pages again and again: in the real home
// shell, every page a user opens from the dashboard and leaves again is deleted, with what
// it holds, not kept hidden somewhere.
class ClosedPagesTest : public QObject {
    Q_OBJECT

private:
    // A widget held by value, so it needs a QApplication before the test object is made. It is
    // also the parent of the navigator, which is deleted with it.
    QWidget m_window;
    Navigator *m_navigator = nullptr;

    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }

    // Searched for at each call, as there is no shell among the routes until gotoBottomBar has
    // run; null until then.
    BottomBar *shell() { return realshell::shell(m_navigator); }

    // The width check rules out a widget that counts as visible but is laid out with no room.
    static bool shown(const QWidget *w) { return w != nullptr && w->isVisible() && w->width() > 0; }

    QWidget *topScreen() { return realshell::topScreen(m_navigator); }

    // Several widgets may share a name, some of them hidden, so the first one shown is taken
    // instead of the first one found.
    QWidget *shownNamed(const QString &name) {
        for (QWidget *w : m_window.findChildren<QWidget *>(name)) {
            if (shown(w)) {
                return w;
            }
        }
        return nullptr;
    }

    // "tile:<name>" a dashboard tile, "more:<n>" a More menu row, "click:<name>" a shown
    // widget; true once another screen is on top.
    bool step(const QString &how) {
        // Has to be read before the click, as the step succeeds only when the top screen differs
        // from it.
        QWidget *from = topScreen();
        // Everything after the first colon, so "click:QuickAction:more" gives "QuickAction:more"
        // and "more:11" gives "11".
        const QString arg = how.section(QLatin1Char(':'), 1);
        QWidget *target = nullptr;
        if (how.startsWith(QLatin1String("more:"))) {
            auto *more = qobject_cast<PosMoreScreen *>(from);
            if (more == nullptr) {
                return false;
            }
            // The row's widget is named after its title, so the number is first turned into the
            // title through the menu's own entries.
            target = more->findChild<QWidget *>(QStringLiteral("MoreRow:") +
                                                more->_buildEntries().at(arg.toInt()).title);
            if (target == nullptr) {
                return false;
            }
            // A row far down the menu is scrolled into view before it is clicked.
            more->scrollArea()->ensureWidgetVisible(target);
        } else if (!QTest::qWaitFor([&] { return (target = shownNamed(arg)) != nullptr; }, 10000)) {
            return false;
        }
        QTest::mouseClick(target, Qt::LeftButton, {}, QRect(target->rect()).center());
        return QTest::qWaitFor([&] { return topScreen() != from && shown(topScreen()); }, 10000);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(realshell::prepare());
        // Replaces the shell's exit hook with one that does nothing, so calling it cannot end the
        // test run.
        BottomBar::exitApplication() = [] {};
        const QString token =
            QStringLiteral("closedpages-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The business with every tile of the dashboard.
        QVERIFY(
            businesstest::script(token, QStringLiteral("my_bussinesses"),
                                 {.fixture = QStringLiteral("more/businesses.json"), .times = 0}));
        PrefUtils::setToken(token);
        PrefUtils::setdeviceId(token + QStringLiteral("-device"));
        PrefUtils::setUserId(QStringLiteral("7"));
        SocketManager::instance().setAuthToken(token);
        m_window.resize(1280, 720);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        m_navigator->setKey(navigatorKey);
        m_navigator->setNamedRoutes(MyApp::routes());
        layout->addWidget(m_navigator);
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Splashsreen"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        AppRoutes::gotoBottomBar(m_navigator, false);
        // The order of the conditions matters: the shell is checked for null before its root
        // screen is used. The "more" tile is awaited because the rows need the dashboard's tiles,
        // not just the shell.
        QTRY_VERIFY_WITH_TIMEOUT(
            BottomBar::bootDone() && shell() != nullptr && shown(shell()->rootScreen()) &&
                shell()->rootScreen()->findChild<QWidget *>(QStringLiteral("QuickAction:more")) !=
                    nullptr,
            20000);
    }

    void leftPagesAreDeleted_data() {
        // The parts to click in order, and the class expected on top after the last one. "report
        // and its bill" opens three pages one after another, so it also checks the pages in
        // between.
        QTest::addColumn<QStringList>("opener");
        QTest::addColumn<QString>("opens");
        QTest::newRow("sale editor") << QStringList{"NewInvoiceTile"} << "NewInvoiceTab";
        QTest::newRow("report and its bill")
            << QStringList{"QuickAction:more", "more:11", "BillActionsView"} << "BillInvoiceScreen";
        QTest::newRow("item list") << QStringList{"QuickAction:stockin"} << "InvoiceProductList";
        QTest::newRow("floor") << QStringList{"QuickAction:tables"} << "RestroTable";
        QTest::newRow("expense book") << QStringList{"QuickAction:expense"} << "ExpensesDashboard";
        QTest::newRow("settings") << QStringList{"DashboardSettings"} << "SettingScreen";
    }

    // Each page on the way is held by a weak pointer only; after Escape has led back to the
    // dashboard every one of them is gone.
    void leftPagesAreDeleted() {
        QFETCH(QStringList, opener);
        QFETCH(QString, opens);
        QWidget *dashboard = shell()->rootScreen();
        QTRY_VERIFY_WITH_TIMEOUT(topScreen() == dashboard && shown(dashboard), 10000);
        QList<QPointer<QWidget>> opened;
        for (const QString &part : opener) {
            QVERIFY2(
                step(part.startsWith(QLatin1String("more:")) ? part
                                                             : QStringLiteral("click:") + part),
                qPrintable(part + QStringLiteral(" opened nothing")));
            opened.append(topScreen());
        }
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromLatin1(topScreen()->metaObject()->className()),
                                  opens, 10000);
        // At most six presses, so a page that Escape cannot leave does not hang the test. Each
        // press has to change the top screen before the next is sent.
        for (int guard = 0; guard < 6 && topScreen() != dashboard; ++guard) {
            QWidget *before = topScreen();
            QWidget *focus = QApplication::focusWidget();
            // The key goes to the focused widget, as a real key press would, and to the page
            // itself when nothing has the focus.
            QTest::keyClick(focus != nullptr ? focus : before, Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(topScreen() != before, 10000);
        }
        QCOMPARE(topScreen(), dashboard);
        for (const QPointer<QWidget> &page : std::as_const(opened)) {
            // Polled, because a page may be deleted later from the event loop and not at the
            // moment it is closed.
            QTRY_VERIFY2_WITH_TIMEOUT(page.isNull(), "a page left is still alive", 10000);
        }
    }
};

// Creates the QApplication before the test object, which the window member depends on.
QTEST_MAIN(ClosedPagesTest)
#include "test_closed_pages.moc"
