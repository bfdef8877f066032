#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/MyButton.h"
#include "components/TextElement.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketManager.h"
#include "core/theme/AppFonts.h"
#include "dashboard/PosMoreScreen.h"
#include "home/BottomBar.h"
#include "home/HomeRoutes.h"
#include "labels/screens/LabelDesignerScreen.h"
#include "restaurant/floor/KitchenDisplayScreen.h"
#include "restaurant/rules/KitchenLanes.h"
#include "shared/BusinessTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenNotices.h"
#include "ui/ThinScrollBarStyle.h"

// The walk a new user takes in the real home shell, signed in, at a shop PC's size and at
// the narrow one: screens opened from their openers by clicks, left by the back control
// they show and by Escape, each time back on the page before, never asked to leave the
// application.
class ShellWalkTest : public QObject {
    Q_OBJECT

private:
    QWidget m_window;
    Navigator *m_navigator = nullptr;
    QString m_token;
    int m_exits = 0;

    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }
    BottomBar *shell() {
        for (NavRoute *route : m_navigator->routes()) {
            if (auto *home = qobject_cast<BottomBar *>(route->content())) {
                return home;
            }
        }
        return nullptr;
    }
    void settle() { QTest::qWait(30); }

    // The screen on top: a window page above the shell, else the top panel page, else
    // the module page, else the root screen.
    QWidget *topScreen() {
        NavRoute *top = m_navigator->topRoute();
        if (top != nullptr && !top->holdsPanels()) {
            return top->content();
        }
        if (const auto page = panel()->current()) {
            return page->screen;
        }
        if (const auto page = panel()->modulePage()) {
            return page->screen;
        }
        return shell() != nullptr ? shell()->rootScreen() : nullptr;
    }

    bool exitAsked() {
        for (NavRoute *route : m_navigator->routes()) {
            if (route->content() != nullptr &&
                (route->content()->objectName() == QLatin1String("ExitSheet") ||
                 route->content()->findChild<QWidget *>(QStringLiteral("ExitSheet")) != nullptr)) {
                return true;
            }
        }
        return false;
    }

    static bool shown(const QWidget *w) { return w != nullptr && w->isVisible() && w->width() > 0; }

    // The back control a user sees for screen: its own (the narrow arrow, the square
    // button, the header's), else the header back of the shell's root screen, which steps
    // back through the panels on a wide window.
    QWidget *visibleBackFor(QWidget *screen) {
        const auto own = [](QWidget *in) -> QWidget * {
            for (CustomAppBar *header : in->findChildren<CustomAppBar *>()) {
                if (!shown(header)) {
                    continue;
                }
                if (auto *back = qobject_cast<CustomBackButton *>(header->leading());
                    back != nullptr && shown(back)) {
                    auto *wide = back->findChild<QWidget *>(QStringLiteral("CustomBackButtonWide"));
                    return back->isWideLayout() ? (shown(wide) ? wide : nullptr) : back;
                }
                if (shown(header->leading())) {
                    return header->leading();
                }
                if (shown(header->backButton())) {
                    return header->backButton();
                }
            }
            return nullptr;
        };
        if (QWidget *control = own(screen)) {
            return control;
        }
        // On a wide window a panel page is left by the header of the master pane.
        if (const auto module = panel()->modulePage(); module && module->screen) {
            if (QWidget *control = own(module->screen)) {
                return control;
            }
        }
        return shell() != nullptr ? own(shell()->rootScreen()) : nullptr;
    }

    void shot(const QString &name) {
        QTest::qWait(120);
        const QString dir = QStringLiteral(TANDIRO_WALK_SHOTS);
        QDir().mkpath(dir);
        m_window.grab().save(dir + QStringLiteral("/shell-") + name + QStringLiteral(".png"));
    }

    // Leaves the top screen the way the row asks and checks that before is on top again.
    void leave(const QString &how, QWidget *before, const QString &what) {
        QWidget *screen = topScreen();
        QVERIFY2(screen != nullptr, qPrintable(what));
        if (how == QLatin1String("back")) {
            QWidget *control = visibleBackFor(screen);
            QVERIFY2(control != nullptr, qPrintable(what + QStringLiteral(": no back control")));
            QTest::mouseClick(control, Qt::LeftButton, {}, QRect(control->rect()).center());
        } else {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr ? focus : screen, Qt::Key_Escape);
        }
        QVERIFY2(QTest::qWaitFor([&] { return topScreen() == before && shown(before); }, 3000),
                 qPrintable(what + QStringLiteral(": the page before is not shown")));
        QVERIFY2(!exitAsked(), qPrintable(what + QStringLiteral(": \"Exit app?\" appeared")));
        QCOMPARE(m_exits, 0);
    }

    QWidget *clickTile(const QString &name) {
        QWidget *root = shell()->rootScreen();
        QWidget *tile = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    tile = root->findChild<QWidget *>(name);
                    return shown(tile);
                },
                5000)) {
            return nullptr;
        }
        QTest::mouseClick(tile, Qt::LeftButton);
        static_cast<void>(QTest::qWaitFor([&] { return topScreen() != root; }, 3000));
        settle();
        return topScreen();
    }

    QWidget *clickMoreEntry(PosMoreScreen *more, int entry) {
        const QString title = more->_buildEntries().at(entry).title;
        auto *row = more->findChild<QWidget *>(QStringLiteral("MoreRow:") + title);
        if (row == nullptr) {
            return nullptr;
        }
        more->scrollArea()->ensureWidgetVisible(row);
        settle();
        QTest::mouseClick(row, Qt::LeftButton);
        settle();
        return topScreen();
    }

private Q_SLOTS:
    void initTestCase() {
        PrefStore::init();
        PrefStore::clear();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        AppFonts::setDefaultFace(QStringLiteral("Manrope"));
        ThinScrollBarStyle::install();
        installNoticePresenter();
        bool english = false;
        TranslationProvider::instance().changeLanguage(
            QStringLiteral("en"), nullptr, Completion<>([&english] { english = true; }));
        QVERIFY(QTest::qWaitFor([&english] { return english; }, 5000));
        registerAppScreens();
        connectSettingsProvider(appContainer());
        installHomeServices();
        BottomBar::exitApplication() = [this] { ++m_exits; };
        m_token = QStringLiteral("shellwalk-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QVERIFY(
            businesstest::script(m_token, QStringLiteral("my_bussinesses"),
                                 {.fixture = QStringLiteral("more/businesses.json"), .times = 0}));
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(m_token + QStringLiteral("-device"));
        PrefUtils::setUserId(QStringLiteral("7"));
        SocketManager::instance().setAuthToken(m_token);
        m_window.resize(1280, 720);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(&m_window);
        m_navigator->setKey(navigatorKey);
        layout->addWidget(m_navigator);
        m_navigator->pushPage(QStringLiteral("/"), [](QWidget *) {
            return new PlaceholderPage(QStringLiteral("Splashsreen"));
        });
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        AppRoutes::gotoBottomBar(m_navigator, false);
        QVERIFY(QTest::qWaitFor(
            [] {
                return BottomBar::bootDone() &&
                       BottomBar::lastRoot() == BottomBar::RootScreen::dashboard;
            },
            10000));
        QVERIFY(QTest::qWaitFor([this] { return shown(shell()->rootScreen()); }, 5000));
        QVERIFY(QTest::qWaitFor(
            [this] {
                return shell()->rootScreen()->findChild<QWidget *>(
                           QStringLiteral("QuickAction:more")) != nullptr;
            },
            8000));
    }

    void walk_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("how");
        QTest::newRow("1280x720 back") << QSize(1280, 720) << "back";
        QTest::newRow("1280x720 escape") << QSize(1280, 720) << "escape";
        QTest::newRow("449x800 back") << QSize(449, 800) << "back";
        QTest::newRow("449x800 escape") << QSize(449, 800) << "escape";
    }

    // Dashboard -> More -> label settings -> the designer (a window page), and out again
    // step by step.
    void walk() {
        QFETCH(QSize, size);
        QFETCH(QString, how);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        m_window.resize(size);
        panel()->reset();
        settle();
        QWidget *dashboard = shell()->rootScreen();
        QVERIFY(QTest::qWaitFor([&] { return shown(dashboard); }, 3000));

        auto *more = qobject_cast<PosMoreScreen *>(clickTile(QStringLiteral("QuickAction:more")));
        QVERIFY(more != nullptr);
        QVERIFY(QTest::qWaitFor([&] { return shown(more); }, 3000));
        QWidget *labels = clickMoreEntry(more, 20);
        QVERIFY(labels != nullptr);
        QCOMPARE(labels->objectName(), QStringLiteral("LabelPrinterListScreen"));
        QVERIFY(QTest::qWaitFor([&] { return shown(labels); }, 3000));

        auto *add = labels->findChild<QPushButton *>(QStringLiteral("newSetting"));
        QVERIFY(add != nullptr && add->isVisible());
        QTest::mouseClick(add, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [this] {
                return m_navigator->topRoute()->name() == QLatin1String("LabelDesignerScreen");
            },
            3000));
        QWidget *designer = topScreen();
        QVERIFY(QTest::qWaitFor([&] { return shown(designer); }, 3000));
        shot(tag + QStringLiteral("-designer"));
        QVERIFY(!designer->findChildren<QComboBox *>().isEmpty());

        leave(how, labels, QStringLiteral("designer"));
        shot(tag + QStringLiteral("-labels"));
        leave(how, more, QStringLiteral("label settings"));
        leave(how, dashboard, QStringLiteral("more"));
        shot(tag + QStringLiteral("-dashboard"));
        // At the dashboard Escape does nothing; it never asks to leave the application.
        if (how == QLatin1String("escape")) {
            QTest::keyClick(dashboard, Qt::Key_Escape);
            settle();
            QVERIFY(!exitAsked());
        }
    }

    // Whether a user can click widget: inside the window and not covered.
    bool clickable(QWidget *widget) {
        if (!shown(widget)) {
            return false;
        }
        const QRect area(widget->mapTo(&m_window, QPoint()), widget->size());
        if (!m_window.rect().contains(area)) {
            return false;
        }
        QWidget *hit = m_window.childAt(area.center());
        return hit != nullptr && (hit == widget || widget->isAncestorOf(hit));
    }

    void sheetsFit_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("449x800") << QSize(449, 800);
    }

    // The bank account sheet and the logout dialog, opened by their openers, show their
    // buttons whole, inside the window, where a click reaches them.
    void sheetsFit() {
        QFETCH(QSize, size);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        m_window.resize(size);
        panel()->reset();
        settle();
        auto *more = qobject_cast<PosMoreScreen *>(clickTile(QStringLiteral("QuickAction:more")));
        QVERIFY(more != nullptr);
        QVERIFY(QTest::qWaitFor([&] { return shown(more); }, 3000));

        auto *signOut = more->findChild<QWidget *>(QStringLiteral("MoreSignOut"));
        QVERIFY(signOut != nullptr);
        more->scrollArea()->ensureWidgetVisible(signOut);
        settle();
        QTest::mouseClick(signOut, Qt::LeftButton);
        auto *cancel = m_window.findChild<MyButton *>(QStringLiteral("MoreLogoutCancel"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                cancel = m_window.findChild<MyButton *>(QStringLiteral("MoreLogoutCancel"));
                return cancel != nullptr && shown(cancel);
            },
            3000));
        settle();
        shot(tag + QStringLiteral("-logout"));
        auto *yes = m_window.findChild<MyButton *>(QStringLiteral("MoreLogoutYes"));
        for (MyButton *button : {cancel, yes}) {
            QVERIFY2(clickable(button), qPrintable(button->objectName()));
            // The label is drawn whole, and the button is whole inside its dialog.
            QVERIFY2(button->label()->width() >= button->label()->sizeHint().width(),
                     qPrintable(button->objectName()));
            QWidget *dialog = m_window.findChild<QWidget *>(QStringLiteral("MoreLogoutDialog"));
            QVERIFY(dialog != nullptr);
            const QRect inDialog(button->mapTo(dialog, QPoint()), button->size());
            QVERIFY2(dialog->rect().contains(inDialog), qPrintable(button->objectName()));
        }
        QTest::mouseClick(cancel, Qt::LeftButton, {}, QRect(cancel->rect()).center());
        QVERIFY(QTest::qWaitFor(
            [this] {
                return m_window.findChild<QWidget *>(QStringLiteral("MoreLogoutDialog")) ==
                           nullptr ||
                       !shown(m_window.findChild<QWidget *>(QStringLiteral("MoreLogoutDialog")));
            },
            3000));

        QWidget *payments = clickMoreEntry(more, 18);
        QVERIFY(payments != nullptr);
        QVERIFY(QTest::qWaitFor([&] { return shown(payments); }, 3000));
        auto *add = payments->findChild<QWidget *>(QStringLiteral("addBankAccount"));
        QVERIFY(QTest::qWaitFor([&] { return shown(add); }, 3000));
        QTest::mouseClick(add, Qt::LeftButton);
        QPushButton *save = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                save = m_window.findChild<QPushButton *>(QStringLiteral("saveBankAccount"));
                return save != nullptr && shown(save);
            },
            3000));
        settle();
        shot(tag + QStringLiteral("-bank-sheet"));
        QVERIFY2(clickable(save), "the bank account sheet's save button is out of reach");
        QTest::keyClick(save, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor(
            [this] {
                return m_window.findChild<QPushButton *>(QStringLiteral("saveBankAccount")) ==
                       nullptr;
            },
            3000));
        QVERIFY(!exitAsked());
        panel()->reset();
        settle();
    }

    // The kitchen display in the shell's detail pane lays out as many columns as its own
    // width holds, not the window's.
    void kitchenColumnsFollowItsPane() {
        m_window.resize(1280, 720);
        panel()->reset();
        settle();
        QWidget *opened = clickTile(QStringLiteral("QuickAction:kitchen"));
        auto *kitchen = qobject_cast<KitchenDisplayScreen *>(opened);
        QVERIFY(kitchen != nullptr);
        QVERIFY(QTest::qWaitFor([&] { return shown(kitchen); }, 3000));
        settle();
        QVERIFY(kitchen->width() < m_window.width() - 300);
        QCOMPARE(kitchen->_columnCount(), restro::kitchenColumnCount(kitchen->width(), false));
        QVERIFY(kitchen->_columnCount() < restro::kitchenColumnCount(m_window.width(), false));
        shot(QStringLiteral("kitchen-pane"));
        panel()->reset();
        settle();
    }

    // The wheel over the designer's closed choices scrolls the designer, and its working
    // copy stays as it was.
    void wheelInTheDesigner() {
        m_window.resize(1280, 720);
        panel()->reset();
        settle();
        auto *more = qobject_cast<PosMoreScreen *>(clickTile(QStringLiteral("QuickAction:more")));
        QVERIFY(more != nullptr);
        QVERIFY(QTest::qWaitFor([&] { return shown(more); }, 3000));
        QWidget *labels = clickMoreEntry(more, 20);
        QVERIFY(QTest::qWaitFor([&] { return shown(labels); }, 3000));
        QTest::mouseClick(labels->findChild<QPushButton *>(QStringLiteral("newSetting")),
                          Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [this] {
                return m_navigator->topRoute()->name() == QLatin1String("LabelDesignerScreen");
            },
            3000));
        QWidget *designer = topScreen();
        QVERIFY(QTest::qWaitFor([&] { return shown(designer); }, 3000));
        auto *scroll = designer->findChild<QScrollArea *>(QStringLiteral("designerScroll"));
        QVERIFY(scroll != nullptr);
        auto *screen = qobject_cast<LabelDesignerScreen *>(designer);
        QVERIFY(screen != nullptr);
        QVERIFY(QTest::qWaitFor([screen] { return screen->_loaded; }, 5000));
        settle();
        QStringList before;
        int checked = 0;
        for (QComboBox *combo : designer->findChildren<QComboBox *>()) {
            before << combo->currentText();
        }
        for (QComboBox *combo : designer->findChildren<QComboBox *>()) {
            if (!shown(combo)) {
                continue;
            }
            scroll->ensureWidgetVisible(combo);
            settle();
            for (const int delta : {-120, 120}) {
                const QPointF at = QRectF(combo->rect()).center();
                QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(combo, &wheel);
            }
            ++checked;
        }
        QVERIFY(checked > 0);
        QStringList after;
        for (QComboBox *combo : designer->findChildren<QComboBox *>()) {
            after << combo->currentText();
        }
        QCOMPARE(after, before);
        m_navigator->topRoute()->close();
        settle();
        panel()->reset();
        settle();
    }
};

QTEST_MAIN(ShellWalkTest)
#include "test_shell_walk.moc"
