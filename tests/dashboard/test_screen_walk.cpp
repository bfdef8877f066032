#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

#include "billview/settle/BillInvoiceCard.h"
#include "boot/AppScreens.h"
#include "boot/MyApp.h"
#include "boot/SettingsProviderSeams.h"
#include "catalogue/productform/ProductFormScreens.h"
#include "catalogue/productform/ServiceAdd.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/TextEditingController.h"
#include "components/TextElement.h"
#include "core/async/OneShotSignal.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/HttpClientFactory.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "dashboard/DashboardLists.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "dashboard/PosMoreScreen.h"
#include "dashboard/QuickActionCard.h"
#include "home/BottomBar.h"
#include "home/HomeRoutes.h"
#include "home/NoAuthorized.h"
#include "home/devices/DeviceScreens.h"
#include "notifications/NotificationService.h"
#include "shared/BusinessTestSupport.h"
#include "shared/CommonTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "ui/AppRoutes.h"
#include "ui/MultiActionBottomSheet.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenNotices.h"
#include "ui/ScreenRegistry.h"
#include "ui/ThinScrollBarStyle.h"

namespace {

using nlohmann::ordered_json;

// A staff device's rights in business 735: module 1 allowed or not, with the sub-modules
// given.
ordered_json walkRights(bool posAllowed, const QStringList &subModules) {
    ordered_json permission = ordered_json::object();
    for (const QString &id : subModules) {
        permission[id.toStdString()] = {{"allow", true}, {"status", true}};
    }
    return {{"success", true},
            {"data",
             {{"pos_sub_modules", ordered_json::object()},
              {"permission",
               ordered_json::array(
                   {{{"business_id", "735"},
                     {"module", ordered_json::array({{{"module_id", "1"},
                                                      {"status", posAllowed ? 1 : 0},
                                                      {"permission", permission}}})}}})}}}};
}

// Calls f with a key of each declared type, as an opener would make it by default.
template <class... Keys, class F>
void eachDeclaredKey(ScreenKeyList<Keys...> *, F f) {
    (f(Keys{}), ...);
}

// Screens any device opens: sign-in, the shell, media, settings and the business profile.
const QStringList walkOpenScreens{"LoginScreen",
                                  "QrScreen",
                                  "BottomBar",
                                  "WebViewPage",
                                  "NewInvoiceDashboard",
                                  "InvoiceIntroScreen",
                                  "BusinessUnderReview",
                                  "InvoiceRegistrer",
                                  "CameraCapture",
                                  "PictureView",
                                  "Gallery",
                                  "PdfViewerScreen",
                                  "SettingScreen",
                                  "ProfileTab",
                                  "BusinessInfo",
                                  "BusinessOffers",
                                  "BusinessAwardRecognition",
                                  "BusinessAddoffer",
                                  "BusinessCreate"};
// Point-of-sale screens other screens open inside their own (pickers, the bill view,
// the item picker by default): the module is enough.
const QStringList walkModuleScreens{"BillInvoiceScreen", "InvoiceProductList", "StockAudit",
                                    "PayRecovery", "PosMoreScreen"};
// Screens without a key, built by a named route or by their own module's opener: the
// rights table has a rule for each, and each is built through the same check.
const QStringList walkNamedScreens{"Splashsreen",       "ComponentGallery", "ManageStorageScreen",
                                   "NewInvoiceListing", "PosMoreScreen",    "PrinterSettingsScreen",
                                   "CommonSetting",     "InvoiceSetup",     "LinkedDevices"};
const QStringList walkNamedOpen{"Splashsreen", "ComponentGallery", "ManageStorageScreen",
                                "NewInvoiceListing"};

}  // namespace

// The screen census and the walk: every key an opener can ask for is registered by the
// start-up's own registrations or listed as not built yet, and every dashboard tile and
// More menu entry, clicked, opens its real screen.
class ScreenWalkTest : public QObject {
    Q_OBJECT

private:
    QWidget m_window;
    Navigator *m_navigator = nullptr;
    QString m_token;
    QHash<QString, QString> m_english;  // the English table: key -> text
    QStringList m_shownKeys;            // raw keys on the screen of the last shot
    int m_exits = 0;                    // times the application was asked to end

    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }
    // What the last step queued has run, its page's entrance ended and the window drawn.
    void settle() { static_cast<void>(widgetwaits::settled(&m_window)); }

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

    // The visible texts of a screen that are translation keys rather than their texts: a
    // key of the English table shown as it is, or a word spelled the way keys are (lower
    // case letters run together, such as "sellprefix") that no table turned into text.
    QStringList rawKeysOn(QWidget *screen) const {
        static const QRegularExpression keyLike(QStringLiteral("^[a-z][a-z0-9_]{3,}$"));
        QStringList found;
        const auto check = [&](const QWidget *w, const QString &shown) {
            const QString text = shown.trimmed();
            // A text the server sent is shown as it came, even when it reads like a key.
            if (text.isEmpty() || !w->isVisibleTo(screen) || w->property("serverText").toBool()) {
                return;
            }
            const bool tableKey = m_english.contains(text) && m_english.value(text) != text;
            if (tableKey || keyLike.match(text).hasMatch()) {
                found << QStringLiteral("%1 \"%2\"")
                             .arg(QString::fromLatin1(w->metaObject()->className()), text);
            }
        };
        for (const QLabel *w : screen->findChildren<QLabel *>()) {
            check(w, w->text());
        }
        for (const QAbstractButton *w : screen->findChildren<QAbstractButton *>()) {
            check(w, w->text());
        }
        for (const TextElement *w : screen->findChildren<TextElement *>()) {
            check(w, w->text());
        }
        for (const QLineEdit *w : screen->findChildren<QLineEdit *>()) {
            check(w, w->placeholderText());
        }
        return found;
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
        m_window.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        m_shownKeys = rawKeysOn(screen);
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
        // The start-up's look: the shipped faces, Manrope by default, thin scroll bars.
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        AppFonts::setDefaultFace(QStringLiteral("Manrope"));
        ThinScrollBarStyle::install();
        installNoticePresenter();
        bool english = false;
        TranslationProvider::instance().changeLanguage(
            QStringLiteral("en"), nullptr, Completion<>([&english] { english = true; }));
        QVERIFY(QTest::qWaitFor([&english] { return english; }, 5000));
        QFile table(qEnvironmentVariable("TANDIRO_ASSETS") + QStringLiteral("/i18n/en.json"));
        QVERIFY(table.open(QIODevice::ReadOnly));
        const QJsonObject texts = QJsonDocument::fromJson(table.readAll()).object();
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            m_english.insert(it.key(), it.value().toString());
        }
        QVERIFY(m_english.size() > 100);
        registerAppScreens();
        BottomBar::exitApplication() = [this] { ++m_exits; };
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
        for (const NotBuiltScreen &screen : ScreenRegistry::notBuilt()) {
            std::unique_ptr<QWidget> coming(ScreenRegistry::missing(screen.name, "census"));
            auto *placeholder = qobject_cast<PlaceholderPage *>(coming.get());
            QVERIFY(placeholder != nullptr);
            QCOMPARE(placeholder->note(), QStringLiteral("Coming with ") + screen.subsystem);
        }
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
                                 << "ExpensesDashboard";
        QTest::newRow("tables") << "QuickAction:tables"
                                << "RestroTable";
        QTest::newRow("kitchen") << "QuickAction:kitchen"
                                 << "KitchenDisplayScreen";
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
        // Built by the registry, so through its rights check.
        QVERIFY(!ScreenRegistry::madeAs(opened).isEmpty());
        shot(opened, QStringLiteral("tile-") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(m_shownKeys.isEmpty(), qPrintable(m_shownKeys.join(QStringLiteral(", "))));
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
        QTest::newRow("tables") << 3 << "RestroTableAdd";
        QTest::newRow("barcode") << 4 << "InvoiceProductList";
        QTest::newRow("ledger") << 5 << "PartyListScreen";
        QTest::newRow("food menu") << 6 << "FoodCategoryAdd";
        QTest::newRow("unit") << 7 << "UnitList";
        QTest::newRow("sale") << 8 << "NewInvoiceTab";
        QTest::newRow("sale return") << 9 << "SaleReturnCreateBill";
        QTest::newRow("purchase") << 10 << "PurchaseInvoiceCreateBill";
        QTest::newRow("sale reports") << 11 << "ReportPage";
        QTest::newRow("purchase reports") << 12 << "ReportPage";
        QTest::newRow("return reports") << 13 << "ReportPage";
        QTest::newRow("purchase return reports") << 14 << "ReportPage";
        QTest::newRow("stock audit") << 15 << "StockAudit";
        QTest::newRow("switches") << 16 << "CommonSetting";
        QTest::newRow("invoice setup") << 17 << "InvoiceSetup";
        QTest::newRow("payments") << 18 << "PaymentCollection";
        QTest::newRow("printers") << 19 << "PrinterSettingsScreen";
        QTest::newRow("labels") << 20 << "LabelPrinterListScreen";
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
        QCOMPARE(entries.size(), 21);
        const QString shown = entries.at(entry).title;
        auto *row = more->findChild<QWidget *>(QStringLiteral("MoreRow:") + shown);
        QVERIFY2(row != nullptr, qPrintable(shown));
        more->scrollArea()->ensureWidgetVisible(row);
        settle();
        QTest::mouseClick(row, Qt::LeftButton);
        settle();
        QCOMPARE(classOf(openedScreen()), opens);
        QVERIFY(!ScreenRegistry::madeAs(openedScreen()).isEmpty());
        if (opens.startsWith(QLatin1String("placeholder:"))) {
            QVERIFY(ScreenRegistry::isNotBuilt(opens.mid(12)));
        }
        shot(openedScreen(),
             QStringLiteral("more-") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(m_shownKeys.isEmpty(), qPrintable(m_shownKeys.join(QStringLiteral(", "))));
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
                QVERIFY2(m_shownKeys.isEmpty(), qPrintable(m_shownKeys.join(QStringLiteral(", "))));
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

    void loadWalkRights(bool staff, bool posAllowed, const QStringList &subModules, bool loaded) {
        PermissionProvider *rights = appContainer().read(permissionProvider);
        rights->resetPermissionState();
        PrefStore::remove(QStringLiteral("type"));
        if (staff) {
            PrefUtils::setType();
        }
        if (!loaded) {
            return;
        }
        commontest::call(HttpMethod::post, QStringLiteral("test/boot/script"),
                         {{"token", m_token.toStdString()},
                          {"route", "permission"},
                          {"status", 200},
                          {"body", walkRights(posAllowed, subModules)}});
        bool done = false;
        rights->getSinglepermission(QStringLiteral("walk-device"), true, nullptr,
                                    Completion<bool>([&done](bool) { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
        QVERIFY(rights->rightsLoaded());
        done = false;
        rights->ensureModuleCatalogLoaded(nullptr, Completion<>([&done] { done = true; }));
        QVERIFY(QTest::qWaitFor([&done] { return done; }, 5000));
    }

    QWidget *topContent() {
        return m_navigator->topRoute() != nullptr ? m_navigator->topRoute()->content() : nullptr;
    }

    // Every declared key, asked for on a device, opens exactly when the rights table lets
    // it, and a refused one is the no-rights page whoever asks.
    void rightsGate_data() {
        QTest::addColumn<bool>("staff");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("posAllowed");
        QTest::addColumn<QStringList>("subModules");
        QTest::addColumn<QStringList>("alsoOpens");  // beyond the open and module screens
        QTest::newRow("owner") << false << false << false << QStringList() << QStringList{"*"};
        QTest::newRow("staff, kitchen only")
            << true << true << true << QStringList{"6"} << QStringList{"KitchenDisplayScreen"};
        QTest::newRow("staff, sale and stock")
            << true << true << true << QStringList{"10", "8"}
            << QStringList{"InvoiceCreateBill", "NewInvoiceTab", "ServiceAdd",
                           "PeekBottomSheet",   "AddBatchPage",  "ServiceCategory"};
        QTest::newRow("staff, sale and sale reports")
            << true << true << true << QStringList{"10", "38"}
            << QStringList{"InvoiceCreateBill", "NewInvoiceTab", "ReportPage",
                           "ExportDownloadManager"};
        QTest::newRow("staff, debit notes and printers")
            << true << true << true << QStringList{"19", "21"}
            << QStringList{"PurchaseReturnCreateBill", "LabelPrinterListScreen",
                           "PrinterSettingsScreen"};
        QTest::newRow("staff, no point of sale")
            << true << true << false << QStringList{"6", "10"} << QStringList{"-"};
        QTest::newRow("staff, rights not loaded yet")
            << true << false << false << QStringList() << QStringList{"-"};
    }

    void rightsGate() {
        QFETCH(bool, staff);
        QFETCH(bool, loaded);
        QFETCH(bool, posAllowed);
        QFETCH(QStringList, subModules);
        QFETCH(QStringList, alsoOpens);
        loadWalkRights(staff, posAllowed, subModules, loaded);
        QStringList faults;
        for (const QString &name : ScreenRegistry::declaredNames()) {
            if (!screenrights::forName(name)) {
                faults << name + QStringLiteral(": not in the rights table");
            }
        }
        const bool moduleOpen = alsoOpens != QStringList{"-"};
        eachDeclaredKey(static_cast<DeclaredScreenKeys *>(nullptr), [&](const auto &key) {
            const QString name = QString::fromLatin1(std::decay_t<decltype(key)>::name);
            const bool expected = alsoOpens == QStringList{"*"} || walkOpenScreens.contains(name) ||
                                  (moduleOpen && walkModuleScreens.contains(name)) ||
                                  alsoOpens.contains(name);
            if (ScreenRegistry::allows(key) != expected) {
                faults << name +
                              (expected ? QStringLiteral(": refused") : QStringLiteral(": opens"));
            }
            if (!expected) {
                std::unique_ptr<QWidget> page(ScreenRegistry::make(key, "rights census"));
                if (qobject_cast<NoAuthorized *>(page.get()) == nullptr ||
                    page->property("refused").toString() != name) {
                    faults << name + QStringLiteral(": refused, yet not the no-rights page");
                }
            }
        });
        // The screens without a key: the same table, and a refused one is never built.
        for (const QString &name : walkNamedScreens) {
            if (!screenrights::forName(name)) {
                faults << name + QStringLiteral(": not in the rights table");
            }
            const bool expected = walkNamedOpen.contains(name) ||
                                  (name == QLatin1String("LinkedDevices")
                                       ? !staff
                                       : alsoOpens == QStringList{"*"} ||
                                             (moduleOpen && walkModuleScreens.contains(name)) ||
                                             alsoOpens.contains(name));
            if (ScreenRegistry::allowsNamed(name) != expected) {
                faults << name +
                              (expected ? QStringLiteral(": refused") : QStringLiteral(": opens"));
            }
            int built = 0;
            std::unique_ptr<QWidget> page(ScreenRegistry::makeNamed(
                name,
                [&built] {
                    ++built;
                    return new QWidget();
                },
                "rights census"));
            if (built != (expected ? 1 : 0) || ScreenRegistry::madeAs(page.get()) != name ||
                (qobject_cast<NoAuthorized *>(page.get()) != nullptr) == expected) {
                faults << name + QStringLiteral(": built %1 time(s)").arg(built);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        loadWalkRights(false, false, {}, false);
    }

    // On a kitchen-only staff device the start-up switch, a route and a notification tap
    // open the no-rights page for what the rights forbid, and the kitchen for what they
    // allow.
    void rightsGateOpeners() {
        loadWalkRights(true, true, {"6"}, true);
        while (m_navigator->count() > 1) {
            m_navigator->pop();
        }
        settle();
        ProductFormScreens::openFromCommandLine(
            {QStringLiteral("Tandiro"), QLatin1String(ProductFormScreens::commandLineSwitch())});
        bootNavigationComplete().complete();
        QTRY_VERIFY_WITH_TIMEOUT(m_navigator->count() == 2, 5000);
        QVERIFY(qobject_cast<NoAuthorized *>(topContent()) != nullptr);
        QCOMPARE(topContent()->property("refused").toString(), QStringLiteral("ServiceAdd"));
        m_navigator->pop();
        settle();

        AppRoutes::gotoServiceAdd(m_navigator);
        QTRY_VERIFY_WITH_TIMEOUT(m_navigator->count() == 2, 5000);
        QVERIFY(qobject_cast<NoAuthorized *>(topContent()) != nullptr);
        m_navigator->pop();
        settle();

        const auto tap = [this](const char *subType) {
            bool done = false;
            NotificationService::handleNotificationTap(
                QStringLiteral(R"({"type":"order","sub_type":"%1"})").arg(QLatin1String(subType)),
                nullptr, nullptr, nullptr, Completion<>([&done] { done = true; }));
            [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 5000); }();
            [&] { QTRY_VERIFY_WITH_TIMEOUT(m_navigator->count() == 2, 5000); }();
        };
        tap("running_order");
        QVERIFY(qobject_cast<NoAuthorized *>(topContent()) != nullptr);
        QCOMPARE(topContent()->property("refused").toString(), QStringLiteral("RestroTable"));
        m_navigator->pop();
        settle();
        tap("kitchen_order");
        QCOMPARE(classOf(topContent()), QStringLiteral("KitchenDisplayScreen"));
        m_navigator->pop();
        settle();
        loadWalkRights(false, false, {}, false);
    }

private:
    // The paths of the server requests answered from now on, until the log goes.
    struct RequestLog {
        QStringList paths;
        QMetaObject::Connection connection;
        explicit RequestLog(QObject *context) {
            connection = QObject::connect(
                &HttpClientFactory::jsonClient().network(), &QNetworkAccessManager::finished,
                context, [this](QNetworkReply *reply) { paths << reply->url().path(); });
        }
        ~RequestLog() { QObject::disconnect(connection); }
        RequestLog(const RequestLog &) = delete;
        RequestLog &operator=(const RequestLog &) = delete;
        // Whether one went to a path holding part, after a bounded look for late ones.
        bool asked(const QString &part) {
            QTest::qWait(300);
            return paths.filter(part).size() > 0;
        }
    };

    QStringList billsAsked() {
        QStringList ids;
        const ordered_json seen =
            commontest::call(HttpMethod::get, QStringLiteral("test/dashboard/seen"),
                             {{"token", m_token.toStdString()}});
        for (const auto &id : seen.value("bills", ordered_json::array())) {
            ids << QString::fromStdString(id.get<std::string>());
        }
        return ids;
    }

    // The refused page on top of the panels or the window, standing in for `name`.
    QWidget *refusedOnTop(const QString &name) {
        for (QWidget *page : {openedScreen(), topContent()}) {
            if (qobject_cast<NoAuthorized *>(page) != nullptr &&
                page->property("refused").toString() == name) {
                return page;
            }
        }
        return nullptr;
    }

    // Its Back leaves the refused page, never the application.
    void backLeaves(QWidget *refused) {
        QPointer<QWidget> page(refused);
        const int before = m_exits;
        auto *back = page->findChild<QWidget *>(QStringLiteral("NoAuthorizedBack"));
        QVERIFY(back != nullptr);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page.isNull() || !page->isVisible(), 5000);
        QCOMPARE(m_exits, before);
    }

private Q_SLOTS:
    // A staff device allowed the sale (10) and the sale reports (38) alone: on every road
    // into a screen it may not open (More, a bill card's edit, a route, a start-up switch,
    // a notification tap) the no-rights page comes first, before that screen's data is
    // asked for, and its Back leaves it. The tiles it may not use are not offered.
    void rightsOnEveryRoad() {
        loadWalkRights(true, true, {"10", "38"}, true);
        while (m_navigator->count() > 1) {
            m_navigator->pop();
        }
        resetPanel();
        m_navigator->setNamedRoutes(MyApp::routes());

        // Tiles.
        auto *dashboard = qobject_cast<NewInvoiceDashboard *>(
            ScreenRegistry::make(ScreenKey::NewInvoiceDashboard{true}, "walk"));
        QVERIFY(dashboard != nullptr);
        m_navigator->pushPage(QStringLiteral("dashboard"),
                              [dashboard](QWidget *) { return dashboard; });
        QTRY_VERIFY_WITH_TIMEOUT(
            dashboard->isVisible() && dashboard->page() == NewInvoiceDashboard::Page::content,
            8000);
        const auto offered = [dashboard](const char *tile) {
            for (QWidget *w :
                 dashboard->findChildren<QWidget *>(QStringLiteral("QuickAction:") + tile)) {
                if (w->isVisibleTo(dashboard)) {
                    return true;
                }
            }
            return false;
        };
        // The tiles settle once the dashboard has read the rights.
        QTRY_VERIFY_WITH_TIMEOUT(offered("more") && !offered("stockin") && !offered("ledger") &&
                                     !offered("settle_amount") && !offered("expense") &&
                                     !offered("tables") && !offered("kitchen"),
                                 5000);

        // A bill card's edit: the debit note needs its own right; nothing is loaded.
        BillCardsView *bills = nullptr;
        int row = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                bills = dashboard->findChild<BillCardsView *>();
                for (int i = 0; bills != nullptr && i < bills->count(); ++i) {
                    row = bills->billAt(i).order_id == QLatin1String("D735-2") ? i : row;
                }
                return row >= 0;
            }(),
            8000);
        const QRect edit = BillInvoiceCard::badgeRect(bills->cardRect(row), bills->faceAt(row),
                                                      BillInvoiceCard::Badge::edit);
        QVERIFY(!edit.isEmpty());
        const std::optional<QString> editingBefore = business()->editingBillId();
        QTest::mouseClick(bills, Qt::LeftButton, {}, edit.center());
        QTRY_VERIFY_WITH_TIMEOUT(refusedOnTop(QStringLiteral("PurchaseReturnCreateBill")), 5000);
        QTest::qWait(300);  // a load would be asked by now: a bounded look
        QVERIFY2(!billsAsked().contains(QStringLiteral("D735-2")),
                 qPrintable(billsAsked().join(QLatin1Char(','))));
        QCOMPARE(business()->editingBillId(), editingBefore);
        backLeaves(refusedOnTop(QStringLiteral("PurchaseReturnCreateBill")));
        m_navigator->pop();
        settle();

        // More: a stale menu's entry, tapped, still meets the rights.
        auto *more = new PosMoreScreen();
        m_navigator->pushPage(QStringLiteral("more"), [more](QWidget *) { return more; });
        QTRY_VERIFY_WITH_TIMEOUT(more->isVisible(), 3000);
        QStringList faults;
        // Allowed: the sale (by 10), the sale reports, the stock audit; "13" opens the
        // category alert first.
        for (const PosMoreScreen::MenuEntry &entry : more->_buildEntries()) {
            if (entry.id == QLatin1String("13")) {
                continue;
            }
            resetPanel();
            entry.onTap();
            settle();
            const bool allowed = entry.id == QLatin1String("16") ||
                                 entry.id == QLatin1String("38") || entry.id.isEmpty();
            QWidget *opened = openedScreen();
            const bool refused = qobject_cast<NoAuthorized *>(opened) != nullptr;
            if (opened == nullptr || refused == allowed) {
                faults << entry.title + (refused ? QStringLiteral(": refused")
                                                 : QStringLiteral(": opens ") + classOf(opened));
            }
            if (!refused && opened != nullptr && ScreenRegistry::madeAs(opened).isEmpty()) {
                faults << entry.title + QStringLiteral(": built around the registry");
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        resetPanel();
        m_navigator->pop();
        settle();

        // A named route.
        RequestLog log(this);
        m_navigator->pushNamed(QStringLiteral("PrinterSettingsScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(refusedOnTop(QStringLiteral("PrinterSettingsScreen")), 5000);
        backLeaves(refusedOnTop(QStringLiteral("PrinterSettingsScreen")));
        settle();
        QCOMPARE(m_navigator->count(), 1);

        // Start-up switches: the linked devices (never a staff device's) and the product
        // form of a stored item, both refused before their lists are asked for.
        openDeviceScreensFromCommandLine(
            {QStringLiteral("Tandiro"), QStringLiteral("--linked-devices")});
        homeShellBooted().complete();
        QTRY_VERIFY_WITH_TIMEOUT(refusedOnTop(QStringLiteral("LinkedDevices")), 5000);
        backLeaves(refusedOnTop(QStringLiteral("LinkedDevices")));
        ProductFormScreens::openFromCommandLine(
            {QStringLiteral("Tandiro"),
             QLatin1String(ProductFormScreens::commandLineSwitch()) + QStringLiteral("=101")});
        bootNavigationComplete().complete();
        QTRY_VERIFY_WITH_TIMEOUT(refusedOnTop(QStringLiteral("ServiceAdd")), 5000);
        backLeaves(refusedOnTop(QStringLiteral("ServiceAdd")));
        settle();
        QCOMPARE(m_navigator->count(), 1);

        // Notification taps.
        for (const auto &[subType, screen] : {std::pair{"running_order", "RestroTable"},
                                              {"kitchen_order", "KitchenDisplayScreen"}}) {
            bool done = false;
            NotificationService::handleNotificationTap(
                QStringLiteral(R"({"type":"order","sub_type":"%1"})").arg(QLatin1String(subType)),
                nullptr, nullptr, nullptr, Completion<>([&done] { done = true; }));
            QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(refusedOnTop(QLatin1String(screen)), 5000);
            backLeaves(refusedOnTop(QLatin1String(screen)));
            settle();
        }
        QCOMPARE(m_navigator->count(), 1);
        QVERIFY2(!log.asked(QStringLiteral("link_device")) &&
                     !log.asked(QStringLiteral("product/stock")) &&
                     !log.asked(QStringLiteral("printer")),
                 qPrintable(log.paths.join(QLatin1Char(' '))));
        loadWalkRights(false, false, {}, false);
    }

    // A field's check may answer a key ("valparty" for the party form's empty name): the
    // line under the field shows the key's text.
    void fieldErrorShowsTheKeysText() {
        QWidget host;
        TextEditingController controller;
        HeadingTextFormField::Params params;
        params.validator = [](const QString &text) -> std::optional<QString> {
            return text.isEmpty() ? std::optional<QString>(QStringLiteral("valparty"))
                                  : std::nullopt;
        };
        auto *field = new HeadingTextFormField(&controller, QStringLiteral("Name"), params, &host);
        host.show();
        QVERIFY(!field->field()->validate());
        auto *line = field->field()->findChild<TextElement *>(QStringLiteral("FieldError"));
        QVERIFY(line != nullptr);
        QCOMPARE(line->text(), m_english.value(QStringLiteral("valparty")));
        QCOMPARE(field->field()->errorText(), std::optional<QString>(QStringLiteral("valparty")));
    }
};

QTEST_MAIN(ScreenWalkTest)
#include "test_screen_walk.moc"
