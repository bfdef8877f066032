#include <QDir>
#include <QScrollArea>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "catalogue/productform/ServiceAdd.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "dashboard/PosMoreScreen.h"
#include "dashboard/QuickActionCard.h"
#include "home/HomeRoutes.h"
#include "shared/BusinessTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "ui/MultiActionBottomSheet.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenNotices.h"
#include "ui/ScreenRegistry.h"

// The screen census and the walk: every key an opener can ask for is registered by the
// start-up's own registrations or listed as not built yet, and every dashboard tile and
// More menu entry, clicked, opens its real screen.
class ScreenWalkTest : public QObject {
    Q_OBJECT

private:
    QWidget m_window;
    Navigator *m_navigator = nullptr;
    QString m_token;

    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }
    void settle() { QTest::qWait(30); }

    // The panel page the last click opened: the top of the stack, else the module page.
    QWidget *openedScreen() {
        if (const auto page = panel()->current()) {
            return page->screen;
        }
        if (const auto page = panel()->modulePage()) {
            return page->screen;
        }
        return nullptr;
    }

    // Fails on a placeholder that the not-built table does not name.
    static QString classOf(QWidget *screen) {
        if (screen == nullptr) {
            return QStringLiteral("(nothing)");
        }
        if (auto *placeholder = qobject_cast<PlaceholderPage *>(screen)) {
            return QStringLiteral("placeholder:") + placeholder->name();
        }
        return QString::fromLatin1(screen->metaObject()->className());
    }

    // The window with the opened screen on top, as a picture to look at. The panel stack
    // is drawn by the home shell, which this test leaves out, so the screen is shown in
    // a page of its own.
    void shot(QWidget *screen, const QString &name) {
        if (screen == nullptr) {
            return;
        }
        const QString dir = QStringLiteral(TANDIRO_WALK_SHOTS);
        QDir().mkpath(dir);
        QWidget *parent = screen->parentWidget();
        m_navigator->pushPage(QStringLiteral("shot"), [screen](QWidget *) { return screen; });
        settle();
        QTest::qWait(150);
        m_window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        // Handed back to the panel stack, which owns it.
        screen->hide();
        screen->setParent(parent);
        m_navigator->pop();
        settle();
    }

    void resetPanel() {
        panel()->setClock([] {
            static std::int64_t now = 0;
            return now += 1'000'000;
        });
        panel()->reset();
        settle();
    }

private Q_SLOTS:
    void initTestCase() {
        PrefStore::init();
        PrefStore::clear();
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        installNoticePresenter();
        bool english = false;
        TranslationProvider::instance().changeLanguage(
            QStringLiteral("en"), nullptr, Completion<>([&english] { english = true; }));
        QVERIFY(QTest::qWaitFor([&english] { return english; }, 5000));
        registerAppScreens();
        connectSettingsProvider(appContainer());
        installHomeServices();
        m_token = QStringLiteral("walk-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(QStringLiteral("walk-device"));
        QVERIFY(
            businesstest::script(m_token, QStringLiteral("my_bussinesses"),
                                 {.fixture = QStringLiteral("more/businesses.json"), .times = 0}));
        m_window.resize(1280, 900);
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
        bool done = false;
        business()->MyBusineesList(nullptr, false, {},
                                   Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        QCOMPARE(business()->selectedBusinessId(), QStringLiteral("735"));
    }

    // Every declared key: registered by the start-up's registrations, or in the not-built
    // table, never both; and a key asked for unregistered is a page that says so.
    void census() {
        const QStringList declared = ScreenRegistry::declaredNames();
        QCOMPARE(QSet<QString>(declared.begin(), declared.end()).size(), declared.size());
        QStringList faults;
        for (const QString &name : declared) {
            const bool registered = ScreenRegistry::isRegistered(name);
            const bool notBuilt = ScreenRegistry::isNotBuilt(name);
            if (!registered && !notBuilt) {
                faults << name + QStringLiteral(": not registered");
            }
            if (registered && notBuilt) {
                faults << name + QStringLiteral(": registered, yet in the not-built table");
            }
        }
        for (const NotBuiltScreen &screen : ScreenRegistry::notBuilt()) {
            if (!declared.contains(screen.name)) {
                faults << screen.name + QStringLiteral(": in the table, no key declared");
            }
            QVERIFY(!screen.subsystem.isEmpty());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));

        // A screen of the table says what brings it; an unregistered one says it is a fault.
        std::unique_ptr<QWidget> coming(
            ScreenRegistry::make(ScreenKey::ExpensesDashboard{}, "census"));
        auto *placeholder = qobject_cast<PlaceholderPage *>(coming.get());
        QVERIFY(placeholder != nullptr);
        QCOMPARE(placeholder->note(), QStringLiteral("Coming with Dues and expenses"));
        std::unique_ptr<QWidget> missing(
            ScreenRegistry::missing(QStringLiteral("Nowhere"), "census"));
        QVERIFY(missing->property("unregistered").toBool());
        QVERIFY(qobject_cast<PlaceholderPage *>(missing.get())->note().contains("census"));
    }

    // Every tile of the owner's dashboard, clicked, opens its screen.
    void dashboardTiles_data() {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("opens");
        QTest::newRow("new invoice") << "NewInvoiceTile"
                                     << "NewInvoiceTab";
        QTest::newRow("stock") << "QuickAction:stockin"
                               << "InvoiceProductList";
        QTest::newRow("ledger") << "QuickAction:ledger"
                                << "PartyListScreen";
        QTest::newRow("settle") << "QuickAction:settle_amount"
                                << "SettleAmount";
        QTest::newRow("expense") << "QuickAction:expense"
                                 << "placeholder:ExpensesDashboard";
        QTest::newRow("tables") << "QuickAction:tables"
                                << "RestroTable";
        QTest::newRow("kitchen") << "QuickAction:kitchen"
                                 << "placeholder:KitchenDisplayScreen";
        QTest::newRow("more") << "QuickAction:more"
                              << "PosMoreScreen";
    }

    void dashboardTiles() {
        QFETCH(QString, tile);
        QFETCH(QString, opens);
        resetPanel();
        auto *dashboard = qobject_cast<NewInvoiceDashboard *>(
            ScreenRegistry::make(ScreenKey::NewInvoiceDashboard{true}, "walk"));
        QVERIFY(dashboard != nullptr);
        m_navigator->pushPage(QStringLiteral("dashboard"),
                              [dashboard](QWidget *) { return dashboard; });
        QVERIFY(QTest::qWaitFor(
            [dashboard] {
                return dashboard->isVisible() &&
                       dashboard->page() == NewInvoiceDashboard::Page::content;
            },
            8000));
        QWidget *target = tile == QLatin1String("NewInvoiceTile")
                              ? dashboard->findChild<NewInvoiceTile *>()
                              : dashboard->findChild<QWidget *>(tile);
        QVERIFY2(target != nullptr, qPrintable(tile));
        QTest::mouseClick(target, Qt::LeftButton);
        settle();
        QWidget *opened = openedScreen();
        QCOMPARE(classOf(opened), opens);
        shot(opened, QStringLiteral("tile-") + QString::fromLatin1(QTest::currentDataTag()));
        if (opens.startsWith(QLatin1String("placeholder:"))) {
            QVERIFY(ScreenRegistry::isNotBuilt(opens.mid(12)));
        }
        m_navigator->pop();
        resetPanel();
    }

    // Every entry of the More menu, clicked, opens its screen.
    void moreEntries_data() {
        QTest::addColumn<int>("entry");  // its place in the menu's table
        QTest::addColumn<QString>("opens");
        QTest::newRow("business edit") << 0 << "InvoiceRegistrer";
        QTest::newRow("create party") << 1 << "PartyListScreen";
        QTest::newRow("tables") << 3 << "placeholder:RestroTableAdd";
        QTest::newRow("barcode") << 4 << "InvoiceProductList";
        QTest::newRow("ledger") << 5 << "PartyListScreen";
        QTest::newRow("food menu") << 6 << "placeholder:FoodCategoryAdd";
        QTest::newRow("unit") << 7 << "UnitList";
        QTest::newRow("sale") << 8 << "NewInvoiceTab";
        QTest::newRow("sale return") << 9 << "SaleReturnCreateBill";
        QTest::newRow("purchase") << 10 << "PurchaseInvoiceCreateBill";
        QTest::newRow("sale reports") << 11 << "placeholder:ReportPage";
        QTest::newRow("purchase reports") << 12 << "placeholder:ReportPage";
        QTest::newRow("return reports") << 13 << "placeholder:ReportPage";
        QTest::newRow("stock audit") << 14 << "StockAudit";
        QTest::newRow("switches") << 15 << "CommonSetting";
        QTest::newRow("invoice setup") << 16 << "InvoiceSetup";
        QTest::newRow("payments") << 17 << "PaymentCollection";
        QTest::newRow("printers") << 18 << "PrinterSettingsScreen";
        QTest::newRow("labels") << 19 << "placeholder:LabelPrinterListScreen";
    }

    void moreEntries() {
        QFETCH(int, entry);
        QFETCH(QString, opens);
        resetPanel();
        auto *more = new PosMoreScreen();
        m_navigator->pushPage(QStringLiteral("more"), [more](QWidget *) { return more; });
        QVERIFY(QTest::qWaitFor([more] { return more->isVisible(); }, 3000));
        settle();
        const QList<PosMoreScreen::MenuEntry> entries = more->_buildEntries();
        QCOMPARE(entries.size(), 20);
        const QString shown = entries.at(entry).title;
        auto *row = more->findChild<QWidget *>(QStringLiteral("MoreRow:") + shown);
        QVERIFY2(row != nullptr, qPrintable(shown));
        more->scrollArea()->ensureWidgetVisible(row);
        settle();
        QTest::mouseClick(row, Qt::LeftButton);
        settle();
        QCOMPARE(classOf(openedScreen()), opens);
        if (opens.startsWith(QLatin1String("placeholder:"))) {
            QVERIFY(ScreenRegistry::isNotBuilt(opens.mid(12)));
        }
        shot(openedScreen(),
             QStringLiteral("more-") + QString::fromLatin1(QTest::currentDataTag()));
        m_navigator->pop();
        resetPanel();
    }

    // "Add Product": without categories the alert, whose "Yes" opens the categories; with
    // them the product form's sheet.
    void moreAddProduct() {
        const MybusinessDatum plain = *business()->selectedBusiness();
        for (const bool mapped : {false, true}) {
            MybusinessDatum chosen = plain;
            if (mapped) {
                CategoryMapping mapping;
                mapping.id = 1;
                mapping.type = 2;
                chosen.category_mappings = {mapping};
            }
            business()->setSelectedBusiness(chosen);
            resetPanel();
            auto *more = new PosMoreScreen();
            m_navigator->pushPage(QStringLiteral("more"), [more](QWidget *) { return more; });
            QVERIFY(QTest::qWaitFor([more] { return more->isVisible(); }, 3000));
            settle();
            QString shown;
            for (const PosMoreScreen::MenuEntry &entry : more->_buildEntries()) {
                if (entry.pageName == QLatin1String("name")) {
                    shown = entry.title;
                }
            }
            auto *row = more->findChild<QWidget *>(QStringLiteral("MoreRow:") + shown);
            QVERIFY(row != nullptr);
            more->scrollArea()->ensureWidgetVisible(row);
            QTest::mouseClick(row, Qt::LeftButton);
            settle();
            if (mapped) {
                QCOMPARE(classOf(openedScreen()), QStringLiteral("PeekBottomSheet"));
                QCOMPARE(openedScreen()->findChild<ServiceAdd *>() != nullptr, true);
                shot(openedScreen(), QStringLiteral("more-add-product"));
            } else {
                auto *alert =
                    m_navigator->topRoute()->content()->findChild<MultiActionBottomSheet *>();
                QVERIFY(alert != nullptr);
                QTest::mouseClick(alert->tiles()[0], Qt::LeftButton);
                QVERIFY(QTest::qWaitFor([this] { return openedScreen() != nullptr; }, 3000));
                QCOMPARE(classOf(openedScreen()), QStringLiteral("ServiceCategory"));
            }
            while (m_navigator->count() > 1) {
                m_navigator->pop();
                settle();
            }
            resetPanel();
        }
        business()->setSelectedBusiness(plain);
    }
};

QTEST_MAIN(ScreenWalkTest)
#include "test_screen_walk.moc"
