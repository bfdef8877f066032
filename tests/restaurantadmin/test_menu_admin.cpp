/*
 * Drives the food category screen through real mouse and key events and checks both what it shows
 * and the requests that reached the test server. Each test gets a freshly scripted server and a
 * new Navigator, opens the screen from the More menu, then works on chips, the category sheet and
 * the dish list, which helpers look up by object name. The providers come from the application
 * container and outlive a single test, so labels loaded in one test can still be there in the
 * next; the tests allow for that. Two tests need no screen and check dish texts and category order
 * directly.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include "components/Nodata.h"
#include "core/base/AppPaths.h"
#include "core/gateway/Urls.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "dashboard/PosMoreScreen.h"
#include "restaurant/admin/ChooseFoodCategory.h"
#include "restaurant/admin/DishList.h"
#include "restaurant/admin/FoodCategoryAdd.h"
#include "restaurant/admin/RestaurantAdminScreens.h"
#include "shared/CatalogueTestSupport.h"
#include "shared/CommonTestSupport.h"
#include "shared/RestaurantTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"

using nlohmann::ordered_json;

namespace {

// The same token is stored as the app's own and handed to the server helpers, which is how a test
// finds the requests the app made.
const QString kToken = QStringLiteral("menu-admin-test");
// Has to be the text of a number: init() turns it into the business id, and the expected request
// bodies carry it as "9304".
const QString kBusiness = QStringLiteral("9304");

// Searches the whole tree below root and skips hidden matches. Without a name, the type alone
// decides. Null means nothing is on show yet, which callers use as a condition to wait on.
template <class T = QWidget>
T *shownIn(QWidget *root, const QString &name = {}) {
    for (T *child : root->findChildren<T *>(name)) {
        if (child->isVisible()) {
            return child;
        }
    }
    return nullptr;
}

// An order of std::nullopt makes a category that has no sort order at all, a case the sorting
// treats on its own.
MenuListDatum label(qint64 id, const char *name, std::optional<qint64> order) {
    MenuListDatum l;
    l.id = id;
    l.label_name = QString::fromUtf8(name);
    l.sort_order = order;
    return l;
}

}  // namespace

// The food menu as an owner reaches it from the More menu: a category made with two dishes
// and dragged to the front, one edited, the dishes filtered and searched.
class MenuAdminTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // One navigator for each test: built in init() and dropped in cleanup(), so no page carries
    // over.
    std::unique_ptr<Navigator> m_nav;

    // These three hand out objects of the application container, not of this class, so what a test
    // changes in them stays until something resets it.
    PanelNavigationProvider *panel() const { return appContainer().read(panelNavProvider); }
    RestaurantProvider *restaurant() const { return appContainer().read(restaurantProvider); }
    AddBusinesProvider *business() const { return appContainer().read(addBusinesProvider); }

    // The folder is made first, because saving a picture does not create it. A failed check in
    // here marks the test as failed but returns only from this helper.
    void shoot(const QString &name) {
        QVERIFY(widgetwaits::drawn(m_nav.get()));
        QDir().mkpath(QStringLiteral(TANDIRO_ADMIN_SHOTS));
        QVERIFY(m_nav->grab().save(QStringLiteral(TANDIRO_ADMIN_SHOTS "/") + name + ".png"));
    }

    // Walks the owner's path: show the More page, click the row, wait until the panel provider
    // names the wanted page, then push that page on the navigator so that it is drawn. A step that
    // fails returns null, so callers check the result before using it.
    FoodCategoryAdd *openFromMoreMenu() {
        auto *more = new PosMoreScreen();
        m_nav->pushPage(QStringLiteral("PosMoreScreen"), [more](QWidget *) { return more; });
        if (!QTest::qWaitFor([more] { return more->isVisible(); }, 3000)) {
            return nullptr;
        }
        QString title;
        // Rows are named after their visible title, so the title is looked up from the page name.
        // If no entry matches, the title stays empty and the search for the row below has nothing
        // to find.
        for (const PosMoreScreen::MenuEntry &entry : more->_buildEntries()) {
            if (entry.pageName == QLatin1String("FoodCategoryAdd")) {
                title = entry.title;
            }
        }
        QWidget *row = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (row = shownIn(more, QStringLiteral("MoreRow:") + title)); }, 3000)) {
            return nullptr;
        }
        // The list may be longer than the window; the row is scrolled into view so that the click
        // lands on something visible.
        more->scrollArea()->ensureWidgetVisible(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        // The page may become current some time after the click. current() is tested before its
        // name, as it can be null.
        if (!QTest::qWaitFor(
                [this] {
                    return panel()->current() &&
                           panel()->current()->name == QLatin1String("FoodCategoryAdd");
                },
                10000)) {
            return nullptr;
        }
        // The cast gives null when the current screen is of another class, and the caller then
        // sees a failed opening.
        auto *page = qobject_cast<FoodCategoryAdd *>(panel()->current()->screen.data());
        if (page == nullptr) {
            return nullptr;
        }
        m_nav->pushPage(QStringLiteral("FoodCategoryAdd"), [page](QWidget *) { return page; });
        (void)QTest::qWaitFor([page] { return page->isVisible(); }, 3000);
        return page;
    }

    // Children are found in tree order, which says nothing about their place on screen, so the
    // chips are sorted by x before the names are read. x() counts from the parent, so the order
    // holds for chips in one common row.
    static QStringList chips(FoodCategoryAdd *page) {
        QList<QWidget *> shown;
        for (QWidget *chip : page->findChildren<QWidget *>()) {
            if (chip->objectName().startsWith(QLatin1String("chip:")) && chip->isVisible()) {
                shown << chip;
            }
        }
        std::sort(shown.begin(), shown.end(),
                  [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
        QStringList names;
        for (QWidget *chip : shown) {
            // Cuts off the five characters of "chip:", so "chip:Soup" gives "Soup".
            names << chip->objectName().mid(5);
        }
        return names;
    }

    // Reads the model and not the painted items, so dishes scrolled out of sight are listed too,
    // in model order.
    static QStringList dishes(DishListView *view) {
        QStringList names;
        for (const StockRow &row : view->dishes()->rows()) {
            names << dishlist::itemName(*row);
        }
        return names;
    }

    // The place of the name among the rows is used as the model row, and that row's rectangle
    // gives the point to click. The click goes to the viewport, since an item view takes its mouse
    // events there. Of two dishes with one name, the first is taken.
    static void clickDish(DishListView *view, const QString &name) {
        const QStringList names = dishes(view);
        const int at = int(names.indexOf(name));
        QVERIFY2(at >= 0, qPrintable(name));
        const QRect rect = view->visualRect(view->dishes()->index(at));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The chip shown under that name, once the row has been drawn again.
    static QWidget *chip(FoodCategoryAdd *page, const char *name) {
        // Stays null if three seconds pass without such a chip.
        QWidget *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                return (found = shownIn(page, QStringLiteral("chip:") + QLatin1String(name))) !=
                       nullptr;
            },
            3000);
        return found;
    }

    // Looked up anew on each call. Tests wait for a non-null result to see the sheet open and for
    // null to see it closed.
    ChooseFoodCategory *sheet() { return shownIn<ChooseFoodCategory>(m_nav.get()); }

    // Parses the newest body sent to the route. ordered_json keeps the keys as they were sent, so
    // a dump can be compared as text, key order included. With no request the result is a null
    // value, which dumps as "null" and matches no expected body.
    static ordered_json lastBody(const char *route) {
        const ordered_json seen = restauranttest::seen(kToken, QString::fromLatin1(route));
        return seen.empty() ? ordered_json()
                            : ordered_json::parse(seen.back()["raw"].get<std::string>());
    }

private Q_SLOTS:
    // Runs once, before the first test. The preferences are pointed at the temporary folder before
    // the token is written, so the token goes into that file.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
        RestaurantAdminScreens::registerRestaurantAdminScreens();
    }

    // Runs before each test. The server is reset and given its five labels and its dishes before
    // any screen exists, so that no request can arrive ahead of its answer. The labels held by the
    // restaurant provider are left as they are.
    void init() {
        restauranttest::reset(kToken);
        cataloguetest::reset(kToken);
        QVERIFY(commontest::call(HttpMethod::post, QStringLiteral("test/restaurant/floor"),
                                 ordered_json{{"token", kToken.toStdString()},
                                              {"labels", "restaurant/menu_labels_five.json"}})
                    .value("status", false));
        QVERIFY(cataloguetest::script(
            kToken, QStringLiteral("stock_list"),
            {.body = {}, .fixture = QStringLiteral("restaurant/dishes.json"), .times = 0}));
        MybusinessDatum chosen;
        chosen.id = 18;
        chosen.business_id = kBusiness.toLongLong();
        business()->setSelectedBusiness(chosen);  // empties the stock list
        panel()->reset();
        // cleanup() has already dropped the navigator of the test before, so the shared key goes
        // to one navigator at a time.
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(1100, 820);
        m_nav->show();
    }

    // Runs after a failed test as well. A page still current in the panel provider would let the
    // wait in openFromMoreMenu() pass at once in the next test, with the old page.
    void cleanup() {
        m_nav.reset();
        panel()->reset();
    }

    void dishValues() {
        StockListDatum row;
        // A dish without a price is shown as zero, not as an empty text.
        QCOMPARE(dishlist::priceText(row), QStringLiteral("₹0"));
        // Prices are shown in whole rupees: 99.5 goes up to 100, while 220.49 below goes down to
        // 220.
        row.salePrice = Decimal::parse(QStringView(u"99.5"));
        QCOMPARE(dishlist::priceText(row), QStringLiteral("₹100"));
        row.salePrice = Decimal::parse(QStringView(u"220.49"));
        QCOMPARE(dishlist::priceText(row), QStringLiteral("₹220"));
        // The space in the file name has to be encoded in the address, as %20.
        row.thumbnail = QStringLiteral("mushroom soup.jpg");
        QCOMPARE(dishlist::pictureUrl(row),
                 Urls::baseurl() + QStringLiteral("uploads/product/mushroom%20soup.jpg"));
        // Only a plain file name makes an address. One with a folder part, the bare parent folder
        // or an empty name gives an empty string.
        for (const char *refused : {"../secret.jpg", "a/b.jpg", "..", ""}) {
            row.thumbnail = QString::fromLatin1(refused);
            QCOMPARE(dishlist::pictureUrl(row), QString());
        }
        // Without a stock id, the product id stands in for it.
        row.stock_id.reset();
        row.productId = 1405;
        QCOMPARE(dishlist::itemId(row), 1405);
    }

    // Given orders 2, none and 1, the sorted list is B, C, A: the category without an order goes
    // in front of the one with 1.
    void categoryOrder() {
        const QList<MenuListDatum> a{label(1, "A", 2), label(2, "B", std::nullopt),
                                     label(3, "C", 1)};
        QStringList sorted;
        for (const MenuListDatum &l : FoodCategoryAdd::_sortedCategories(a)) {
            sorted << *l.label_name;
        }
        QCOMPARE(sorted, QStringList({"B", "C", "A"}));
        // The comparison looks at more than places: with ids and positions unchanged, one letter
        // of a label in another case is enough to make the lists differ.
        QVERIFY(FoodCategoryAdd::_sameOrder(a, a));
        QList<MenuListDatum> renamed = a;
        renamed[1].label_name = QStringLiteral("b");
        QVERIFY(!FoodCategoryAdd::_sameOrder(a, renamed));
    }

    // More -> Product catalogue: "Soup" made with two dishes, dragged to the front with the
    // mouse; the dishes filtered by category and by name.
    void makeASoupAndDragItFirst() {
        FoodCategoryAdd *page = openFromMoreMenu();
        QVERIFY(page);
        // "All" is in the row besides the server's five labels, so six chips are expected. They
        // are waited for, as the labels come over the network.
        QTRY_COMPARE(chips(page), QStringList({"All", "Starters", "Main Course", "Breads",
                                               "Desserts", "Drinks"}));
        // The screen loads no dishes itself.
        QVERIFY(shownIn<Nodata>(page) != nullptr);

        QTest::mouseClick(shownIn(page, QStringLiteral("addCategory")), Qt::LeftButton);
        QTRY_VERIFY(sheet() != nullptr);
        QCOMPARE(shownIn<QLabel>(sheet(), "categoryTitle")->text(),
                 QStringLiteral("Choose Food Category"));
        // The list may not be up when the sheet appears, so the lookup is repeated inside the wait
        // and the pointer is taken from there.
        auto *list = shownIn<DishListView>(sheet(), "categoryItems");
        QTRY_VERIFY((list = shownIn<DishListView>(sheet(), "categoryItems")) != nullptr);
        // init() emptied the stock, so five rows mean that opening the sheet made a request; the
        // query read next is therefore there.
        QTRY_COMPARE(dishes(list).size(), 5);
        const ordered_json stockQuery =
            cataloguetest::seen(kToken, QStringLiteral("stock_list")).back()["query"];
        QCOMPARE(commontest::text(stockQuery["pos_type"]), QStringLiteral("2"));
        QCOMPARE(commontest::text(stockQuery["shop_id"]), kBusiness);
        auto *save = shownIn<QPushButton>(sheet(), "saveCategory");
        QCOMPARE(save->text(), QStringLiteral("Save Category"));

        // A blank name, then a taken one, are refused before any request.
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(shownIn<QLabel>(sheet(), "categoryNameError")->text(),
                 QStringLiteral("Please enter Category Name"));
        auto *name = shownIn<QLineEdit>(sheet(), "categoryName");
        name->setFocus();
        // Small letters and a trailing blank still clash with "Starters", so the check ignores
        // case and outer blanks.
        QTest::keyClicks(name, QStringLiteral("starters "));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(shownIn<QLabel>(sheet(), "categoryNameError")->text(),
                 QStringLiteral("This category already exists"));
        QVERIFY(restauranttest::seen(kToken, "menu_labels/create").empty());

        // Selects the old text so that the typing replaces it. The field itself turns "soup" into
        // "Soup".
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("soup"));
        QCOMPARE(name->text(), QStringLiteral("Soup"));
        // One click ticks a dish, the next unticks it, and the button's text follows. The doubled
        // ampersand is how Qt writes a single visible one in a button.
        clickDish(list, QStringLiteral("Mushroom Soup"));
        QCOMPARE(save->text(), QStringLiteral("Save Category && Link Products"));
        clickDish(list, QStringLiteral("Mushroom Soup"));
        QCOMPARE(save->text(), QStringLiteral("Save Category"));
        // Ends with Mushroom Soup ticked before Tomato Soup, which is why the body below lists 405
        // before 404.
        clickDish(list, QStringLiteral("Mushroom Soup"));
        clickDish(list, QStringLiteral("Tomato Soup"));
        shoot(QStringLiteral("category-sheet"));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(sheet() == nullptr);
        // The new category comes after five others, so its sort order is 6, sent as text.
        const ordered_json created = lastBody("menu_labels/create");
        QCOMPARE(QString::fromStdString(created.dump()),
                 QStringLiteral(R"({"business_id":"9304","label_name":"Soup","sort_order":"6",)"
                                R"("status":true,"product_ids":[405,404]})"));
        QVERIFY(restaurant()->lastCreatedLabel());
        QTRY_COMPARE(chips(page), QStringList({"All", "Starters", "Main Course", "Breads",
                                               "Desserts", "Drinks", "Soup"}));

        // The dishes the sheet loaded, by category and by name.
        auto *dishList = shownIn<DishListView>(page, "dishList");
        QTRY_VERIFY((dishList = shownIn<DishListView>(page, "dishList")) != nullptr);
        QCOMPARE(dishes(dishList).size(), 5);
        QWidget *starters = chip(page, "Starters");
        // Clicks near the left edge, because a category chip also carries an edit button, which
        // would take the click for itself.
        QTest::mouseClick(starters, Qt::LeftButton, {}, QPoint(12, starters->height() / 2));
        QTRY_COMPARE(dishes(shownIn<DishListView>(page, "dishList")),
                     QStringList({"Paneer Tikka", "Chicken 65"}));
        // The search ignores case and works on top of the chosen category, which is still
        // Starters.
        QTest::keyClicks(shownIn<QLineEdit>(page, "dishSearch"), QStringLiteral("CHICK"));
        QTRY_COMPARE(dishes(shownIn<DishListView>(page, "dishList")), QStringList({"Chicken 65"}));
        shoot(QStringLiteral("food-menu-filtered"));
        // Both filters are taken off again before the dragging starts.
        shownIn<QLineEdit>(page, "dishSearch")->clear();
        QWidget *all = chip(page, "All");
        QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(10, all->height() / 2));

        // "All" cannot be carried, and a drop in front of it changes nothing.
        QWidget *soup = chip(page, "Soup");
        QTest::mousePress(soup, Qt::LeftButton, {}, QPoint(10, soup->height() / 2));
        // Held until it is carried (raised), however slow the machine.
        QTRY_VERIFY_WITH_TIMEOUT(soup->graphicsEffect() != nullptr, 10000);
        // Mouse positions are relative to the chip that is pressed, so a point two pixels from the
        // page's left edge is mapped into it. For a chip 700 pixels in, x becomes 2 - 700 = -698,
        // while y stays at the chip's top.
        const QPoint farLeft = soup->mapFrom(page, QPoint(2, soup->mapTo(page, QPoint(0, 0)).y()));
        QTest::mouseMove(soup, farLeft);
        QTest::mouseRelease(soup, Qt::LeftButton, {}, farLeft);
        QTest::qWait(100);  // nothing is to be sent: a bounded look
        QVERIFY(restauranttest::seen(kToken, "menu_labels/reorder").empty());

        // Held, carried past "All" and dropped before "Starters".
        soup = chip(page, "Soup");
        // Both chips are looked up again, in case the row was rebuilt after the first drop.
        starters = chip(page, "Starters");
        QTest::mousePress(soup, Qt::LeftButton, {}, QPoint(10, soup->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(soup->graphicsEffect() != nullptr, 10000);
        // geometry() is in the parent's coordinates, so the point is mapped from that parent.
        // Eight pixels left of the middle of "Starters" makes the drop count as in front of it.
        const QPoint target =
            soup->mapFrom(starters->parentWidget(), starters->geometry().center() - QPoint(8, 0));
        QTest::mouseMove(soup, target);
        QTest::mouseRelease(soup, Qt::LeftButton, {}, target);
        // Exactly one request, so the drop in front of "All" has not sent a late one either.
        QTRY_COMPARE(restauranttest::seen(kToken, "menu_labels/reorder").size(), std::size_t(1));
        // Soup has the id 66 and now leads. "All" is no category of the server and has no id in
        // the list.
        QCOMPARE(QString::fromStdString(lastBody("menu_labels/reorder").dump()),
                 QStringLiteral(R"({"business_id":"9304","ordered_ids":[66,61,62,63,64,65]})"));
        QTRY_COMPARE(chips(page), QStringList({"All", "Soup", "Starters", "Main Course", "Breads",
                                               "Desserts", "Drinks"}));
        shoot(QStringLiteral("food-menu"));
    }

    // A category edited: its dishes ticked before anything loads, the same name allowed,
    // the ids sent in the order they were ticked, an id ticked again going last.
    void editACategory() {
        commontest::Outcome<bool> labels;
        // Fetches the labels afresh, so that changes made to them by an earlier test do not count
        // here.
        restaurant()->Foodmenu_labels(kBusiness, nullptr, labels.completion());
        // wait() comes first, since the value may only be read once the answer is in.
        QVERIFY(labels.wait() && *labels.value);
        FoodCategoryAdd *page = openFromMoreMenu();
        QVERIFY(page);
        // Loaded by the sheet of another test in this run, or here.
        QTRY_VERIFY(chips(page).size() >= 6);
        // Asks for the same stock as the sheet does, type "2" of this business, so the dishes are
        // already there when the sheet opens.
        business()->getStock_list(false, QStringLiteral("2"), kBusiness);
        QTRY_COMPARE(business()->stockList().size(), 5);
        QWidget *starters = chip(page, "Starters");
        // Searched inside the Starters chip, so the button of another chip cannot be taken.
        QWidget *edit = shownIn(starters, QStringLiteral("editCategory"));
        QVERIFY(edit);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(sheet() != nullptr);
        QCOMPARE(shownIn<QLabel>(sheet(), "categoryTitle")->text(),
                 QStringLiteral("Edit Food Category"));
        QCOMPARE(shownIn<QLineEdit>(sheet(), "categoryName")->text(), QStringLiteral("Starters"));
        // The dishes already linked to the category come ticked.
        QCOMPARE(sheet()->selectedItemIds(), QList<qint64>({401, 402}));
        auto *save = shownIn<QPushButton>(sheet(), "saveCategory");
        QCOMPARE(save->text(), QStringLiteral("Update Category && Link Products"));
        auto *list = shownIn<DishListView>(sheet(), "categoryItems");
        QTRY_VERIFY((list = shownIn<DishListView>(sheet(), "categoryItems")) != nullptr);
        // From 401, 402 the first click takes 401 out, the second adds 403 and the third puts 401
        // back at the end: 402, 403, 401.
        clickDish(list, QStringLiteral("Paneer Tikka"));
        clickDish(list, QStringLiteral("Butter Naan"));
        clickDish(list, QStringLiteral("Paneer Tikka"));
        QCOMPARE(sheet()->selectedItemIds(), QList<qint64>({402, 403, 401}));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(sheet() == nullptr);
        const ordered_json seen = restauranttest::seen(kToken, "menu_labels/update");
        QCOMPARE(seen.size(), std::size_t(1));
        // The category's id travels in the address and not in the body.
        QCOMPARE(commontest::text(seen[0]["url"]), QStringLiteral("/api/menu_labels/61"));
        QCOMPARE(QString::fromStdString(lastBody("menu_labels/update").dump()),
                 QStringLiteral(R"({"label_name":"Starters","sort_order":"1","status":true,)"
                                R"("product_ids":[402,403,401]})"));

        // Cleared, the button says so; a category without a sort order sends "2".
        ChooseFoodCategory bare({.menuId = QStringLiteral("70")});
        // Neither of these two sheets is shown; they are only asked for their texts. An id makes
        // the label say "Update", and with no dish ticked the part about linking is left out.
        QCOMPARE(bare.saveLabel(), QStringLiteral("Update Category"));
        QCOMPARE(bare.nameError(QStringLiteral(" starters")),
                 QStringLiteral("This category already exists"));
        ChooseFoodCategory same({.menuId = QStringLiteral("61")});
        // Category 61 is "Starters" itself, so its own name in other letters is no clash, while
        // category 70 is refused it.
        QCOMPARE(same.nameError(QStringLiteral("STARTERS")), QString());
    }

    // The labels outlive the screen: a second opening shows them and asks for none.
    void aSecondOpeningAsksForNoLabels() {
        // After other tests the labels are usually there. When this test runs alone, a first
        // opening loads them, and the navigator and panel are then renewed as between two tests.
        if (restaurant()->menuLabels().isEmpty()) {
            FoodCategoryAdd *first = openFromMoreMenu();
            QVERIFY(first);
            QTRY_VERIFY(!restaurant()->menuLabels().isEmpty());
            // Dropped before the next one is made: assigning over it would build the new navigator
            // while the old one still lived.
            m_nav.reset();
            panel()->reset();
            m_nav = std::make_unique<Navigator>();
            m_nav->setKey(navigatorKey);
            m_nav->resize(1100, 820);
            m_nav->show();
        }
        // Counted here and not taken as zero, because the first opening above may have asked once.
        const std::size_t asked = restauranttest::seen(kToken, "menu_labels").size();
        FoodCategoryAdd *again = openFromMoreMenu();
        QVERIFY(again);
        // "All" and five labels make six; a category made by an earlier test can add one more.
        QTRY_VERIFY(chips(again).size() >= 6);
        QTest::qWait(300);  // the labels are not to be asked again: a bounded look
        QCOMPARE(restauranttest::seen(kToken, "menu_labels").size(), asked);
    }
};

// Runs the private slots in the order they are declared. The class is declared in a .cpp, so its
// moc output has to be included after it.
QTEST_MAIN(MenuAdminTest)
#include "test_menu_admin.moc"
