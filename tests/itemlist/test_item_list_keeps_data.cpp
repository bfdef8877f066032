/*
 * Clicks and types through the item list, the product form and the batch and serial sheets, then
 * checks the cart rows, the requests the test server saw and the page left on top. The whole run
 * shares the preferences, the token and the app container's business state; each test gets a reset
 * server script and a new Navigator. Replies are scripted before the click that needs them, so
 * that they are in place whenever the request comes. Pages, sheets and reloads arrive through the
 * event loop, so the tests wait on a condition with a time limit instead of checking at once.
 */
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QtTest>

#include "catalogue/itemlist/widgets/CardSwipe.h"
#include "catalogue/itemlist/widgets/InvoiceProductList.h"
#include "catalogue/itemlist/widgets/ItemBatchNo.h"
#include "catalogue/itemlist/widgets/ItemListScreens.h"
#include "catalogue/itemlist/widgets/ItemSerialNo.h"
#include "catalogue/itemlist/widgets/PeekBottomSheet.h"
#include "catalogue/productform/ProductFormScreens.h"
#include "catalogue/productform/ServiceAdd.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "components/Slidable.h"
#include "components/SlidableController.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationService.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/BillCartTestSupport.h"
#include "shared/ManualTimers.h"
#include "shared/WidgetWaits.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenNotices.h"

using namespace itemlist;
using nlohmann::ordered_json;

namespace {

// Starts "product-form" so the web picture search answers from the test server.
const QString kListToken = QStringLiteral("product-form-item-list-test");

// Looked up at each call instead of kept, so WideHome, the tests and cleanup all reach the panel
// stack through the app container.
PanelNavigationProvider *listPanels() {
    return appContainer().read(panelNavProvider);
}

// The home shell's wide layout as far as these tests need it: the item list in the master
// pane and the top page of the panel stack in the detail pane, both inside the one route
// of the home screen.
class WideHome final : public QWidget {
public:
    // The layout makes the master a child of this widget, so a list built without a parent is
    // owned from here on. Both panes have stretch 1 and share the width. follow() first runs on a
    // change of the stack, not here.
    explicit WideHome(QWidget *master, QWidget *parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("WideHome"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(master, 1);
        m_detail = new QWidget(this);
        m_detail->setObjectName(QStringLiteral("detailPane"));
        m_pages = new QStackedLayout(m_detail);
        row->addWidget(m_detail, 1);
        // With this as the receiver, the connection ends when the widget is destroyed, so a later
        // change of the stack cannot call into a home that is gone.
        connect(listPanels(), &PanelNavigationProvider::changed, this, &WideHome::follow);
    }

private:
    // Brings the detail pane in line with the top of the panel stack. A screen is added the first
    // time it is on top (indexOf gives -1 until then) and only raised after that, so going back to
    // an earlier page does not add it twice. With no screen on top the pane is hidden and the list
    // gets the whole width.
    void follow() {
        const std::optional<PanelPage> top = listPanels()->current();
        QWidget *screen = top ? top->screen.data() : nullptr;
        if (screen != nullptr && m_pages->indexOf(screen) < 0) {
            m_pages->addWidget(screen);
        }
        // Comes after the add, because setCurrentWidget needs a widget the layout already holds.
        if (screen != nullptr) {
            m_pages->setCurrentWidget(screen);
        }
        m_detail->setVisible(screen != nullptr);
    }

    // Both are freed through Qt's parents: the pane by this widget, the layout by the pane.
    QWidget *m_detail;
    QStackedLayout *m_pages;
};

// Gives the editor of the first visible field with this object name, or null. Hidden fields of the
// same name are passed over, and a field inside a hidden parent counts as hidden, so a test can
// wait for a non-null result to know that the field can be typed into.
FieldEditor *listFormEditor(QWidget *root, const char *name) {
    for (FormTextField *field : root->findChildren<FormTextField *>(QLatin1String(name))) {
        if (field->isVisible()) {
            return field->editor();
        }
    }
    return nullptr;
}

// The picture goes to the working directory of the run, and its full path is logged. A failed
// QVERIFY leaves only this helper: the failure is recorded, but the calling test goes on.
void listPicture(QWidget *widget, const QString &name) {
    QVERIFY(widgetwaits::drawn(widget));
    const QString path = QDir::current().absoluteFilePath(name);
    widget->grab().save(path);
    qInfo().noquote() << "picture" << path;
}

// Waits up to 10 seconds for a T anywhere below the navigator and then lets its entrance finish,
// so that clicks land where the sheet comes to rest. Gives null when none appears, so callers
// check the result before using it.
template <class T>
T *sheetOn(Navigator &navigator) {
    T *sheet = nullptr;
    if (!QTest::qWaitFor([&] { return (sheet = navigator.findChild<T *>()) != nullptr; }, 10000)) {
        return nullptr;
    }
    // Past its entrance.
    const QPointer<T> shown(sheet);
    (void)widgetwaits::settled(sheet);
    // Null if the sheet was destroyed while it settled, so the caller's check fails instead of
    // reading a dead pointer.
    return shown;
}

// Finds the first visible button of this name at any depth, or null. Look a button up again after
// each step instead of keeping the pointer: the batch sheet rebuilds its cards and chips.
QPushButton *buttonIn(QWidget *in, const QString &name) {
    for (QPushButton *button : in->findChildren<QPushButton *>(name)) {
        if (button->isVisible()) {
            return button;
        }
    }
    return nullptr;
}

}  // namespace

// The item list and the product form and pickers it opens, driven by clicks against the
// test server: nothing entered is lost or saved somewhere it does not belong.
class ItemListKeepsDataTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made in init and destroyed in cleanup, together with the pages and sheets below it.
    std::unique_ptr<Navigator> m_navigator;
    // Belongs to the app container, not to this class, and is the same object for the whole run;
    // init sets its business again before each test.
    AddBusinesProvider *m_state = nullptr;
    // Each list gets this address for its timers. cleanup destroys the lists with the navigator,
    // so they are gone before this is.
    ManualTimers m_timers;

    // The list gets no business of its own (nullopt), which is what deleteUsesTheCurrentBusiness
    // relies on. The window is resized first, so the list is laid out at its final width. The
    // builder has to run inside pushPage, as list is read right after it. Gives null if the layout
    // is not loaded within 3 seconds.
    InvoiceProductList *pushList(StockType mode, int width) {
        InvoiceProductList *list = nullptr;
        m_navigator->resize(width, 900);
        m_navigator->pushPage(QStringLiteral("InvoiceProductList"), [&](QWidget *parent) {
            list = new InvoiceProductList(std::nullopt, PageType::SalesInvoice, mode, false, parent,
                                          &m_timers);
            return list;
        });
        if (list == nullptr || !QTest::qWaitFor([list] { return list->layoutLoaded(); }, 3000)) {
            return nullptr;
        }
        return list;
    }

    // The position among the rows now shown, or -1. It holds only until the list is reloaded or
    // filtered, so ask again after such a step.
    int rowOf(InvoiceProductList *list, qint64 stockId) {
        const QList<StockRow> &shown = list->shownItems();
        for (int i = 0; i < shown.size(); ++i) {
            if (shown.at(i)->stock_id == stockId) {
                return i;
            }
        }
        return -1;
    }

    // The part is found by its rectangle in the view's viewport, not as a widget, so the click is
    // sent to the viewport. A part that is not shown has a null rectangle and fails here instead
    // of clicking the corner.
    void clickPart(InvoiceProductList *list, int row, CardHit part) {
        const QRect rect = list->partRect(row, part);
        QVERIFY2(!rect.isNull(), "part not shown");
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Swipes the card open by a drag with the button held, as a hand does.
    void swipeOpen(InvoiceProductList *list, int row) {
        const QRect card = list->view()->visualRect(list->view()->model()->index(row, 0));
        QWidget *viewport = list->view()->viewport();
        const QPoint from(card.center().x() + 60, card.top() + 12);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 6; ++step) {
            // Six moves of 30 pixels: the last is 180 to the left of the start, the same point as
            // the release below.
            const QPoint at = from - QPoint(30 * step, 0);
            // The move is built by hand to carry the held left button. The button that caused the
            // event is NoButton, as for any move; without LeftButton among those held it would
            // read as a hover, not a drag.
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(180, 0));
        // The swiped row exists only while a card is open, so it is checked before its controller
        // is read. The opening is animated, and the actions can be clicked only once it has
        // reached the pane's full share.
        QVERIFY(list->swipe()->row());
        QTRY_COMPARE(list->swipe()->row()->controller()->animationValue(), CardSwipe::kPaneShare);
    }

    // Needs an open card, so call swipeOpen first: the swiped row is used without a null check.
    // The actions are widgets found by name, unlike the parts clickPart hits.
    void pressAction(InvoiceProductList *list, const char *name) {
        auto *action = list->swipe()->row()->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(action && action->isVisible(), name);
        QTest::mouseClick(action, Qt::LeftButton, {}, action->rect().center());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS"));
        // Comes before setToken, so that the token is kept in the temporary directory and not
        // among the user's own preferences.
        PrefStore::init(m_dir.filePath("preferences.json"));
        bool translated = false;
        TranslationService::instance().initialize(QStringLiteral("en"), nullptr,
                                                  [&translated] { translated = true; });
        // The callback may come after initialize has returned, and screens built before it could
        // show texts that are not translated.
        QVERIFY(QTest::qWaitFor([&translated] { return translated; }, 5000));
        PrefUtils::setToken(kListToken);
        setNoticeDurations({3000, 3000, 3000});
        m_state = appContainer().read(addBusinesProvider);
        // The list's sheet finds the form as the start-up registers it.
        ProductFormScreens::registerProductFormScreens();
    }

    void init() {
        cataloguetest::reset(kListToken);
        // The view choice is a stored preference and would carry over from one test to the next;
        // the swipe helper drags across cards of the plain list.
        PrefUtils::setIsGridView(false);
        MybusinessDatum business;
        // The two numbers differ on purpose of the checks: forms and requests are expected to
        // carry business_id 48, so one that took id 7 would fail.
        business.id = 7;
        business.business_id = 48;
        CategoryMapping mapping;
        mapping.id = 3;
        mapping.name = QStringLiteral("Grocery");
        business.category_mappings = {mapping};
        m_state->setSelectedBusiness(business);
        m_navigator = std::make_unique<Navigator>();
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }

    // No page satisfies this condition, so the whole panel stack is emptied. The stack lives in
    // the app container and would otherwise hand its pages to the next test. It comes before the
    // reset because the pages' screens may sit in a WideHome below the navigator.
    void cleanup() {
        listPanels()->popUntil([](const PanelPage &) { return false; });
        m_navigator.reset();
    }

    // New invoice on a wide window, "+" in the item list, a name and a price, save: the
    // form's page closes, the home screen stays, and the list shows the new product.
    void savingFromTheListClosesOnlyTheFormsPage() {
        QVERIFY(carttest::loadCart(*m_state, kListToken));
        m_navigator->resize(1280, 900);
        InvoiceProductList *list = nullptr;
        m_navigator->pushPage(QStringLiteral("home"), [&](QWidget *parent) {
            list = new InvoiceProductList(m_state->selectedBusiness(), PageType::SalesInvoice,
                                          StockType::StockAdd, false, nullptr, &m_timers);
            return new WideHome(list, parent);
        });
        QVERIFY(list && QTest::qWaitFor([list] { return list->layoutLoaded(); }, 3000));
        // Kept for the end of the test, where the top route must be this very one: a save that
        // also closed the home screen would leave another or none.
        NavRoute *home = m_navigator->topRoute();
        QVERIFY(home);

        auto *add = list->findChild<QWidget *>(QStringLiteral("addProduct"));
        QVERIFY(add && add->isVisible());
        QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
        // On the wide layout the form comes as a page of the panel stack, not as a route of the
        // navigator.
        QTRY_VERIFY(listPanels()->current().has_value());
        QCOMPARE(listPanels()->current()->name, QStringLiteral("PeekBottomSheet"));
        auto *form = listPanels()->current()->screen->findChild<ServiceAdd *>();
        QVERIFY(form);
        // The form loads first and its price field may come later, so each has its own wait.
        QTRY_VERIFY_WITH_TIMEOUT(form->isLoaded() && form->isVisible(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(listFormEditor(form, "levelPrice") != nullptr, 5000);
        QCOMPARE(form->businessId(), QStringLiteral("48"));

        FieldEditor *name = listFormEditor(form, "nameField");
        QVERIFY(name);
        QTest::mouseClick(name, Qt::LeftButton, {}, name->rect().center());
        QTest::keyClicks(name, QStringLiteral("Masala Chai"));
        FieldEditor *price = listFormEditor(form, "levelPrice");
        QTest::mouseClick(price, Qt::LeftButton, {}, price->rect().center());
        QTest::keyClicks(price, QStringLiteral("25"));
        // A picture search may still be running after the name was typed; the save is clicked once
        // it has ended, so its result cannot change the form halfway.
        QTRY_VERIFY_WITH_TIMEOUT(!form->autoWebImageBusy(), 5000);

        // The scripted reload holds the earlier cart rows plus 7001, so finding 7001 later shows
        // that the list was loaded again after the save.
        ordered_json saved = cataloguetest::stockRow(7001);
        saved["product_name"] = "Masala Chai";
        ordered_json rows = carttest::cartRows();
        rows.push_back(saved);
        QVERIFY(cataloguetest::scriptBody(kListToken, QStringLiteral("stock_list"),
                                          cataloguetest::stockPage(rows)));
        QVERIFY(cataloguetest::scriptBody(kListToken, QStringLiteral("add_stock"),
                                          {{"status", true}, {"message", "Product added"}}));
        QWidget *arrow = form->findChild<QWidget *>(QStringLiteral("InvoiceButtonThemeArrow"));
        QVERIFY(arrow);
        QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(cataloguetest::seen(kListToken, "add_stock").size(),
                                  std::size_t(1), 5000);

        QTRY_VERIFY_WITH_TIMEOUT(!listPanels()->current().has_value(), 5000);
        QVERIFY(home->isActive());
        QCOMPARE(m_navigator->topRoute(), home);
        // The row comes with the reload, so it is waited for. This check also keeps the next one
        // from reading the list at -1.
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(list, 7001) >= 0, 5000);
        QCOMPARE(list->shownItems().at(rowOf(list, 7001))->product_name,
                 std::optional<QString>(QStringLiteral("Masala Chai")));
        QVERIFY(list->isVisible());
        listPicture(m_navigator.get(), QStringLiteral("item_list_after_product_save.png"));
    }

    // The sheet hands the form the business it was given, not only the current one.
    void theFormSheetUsesItsBusiness() {
        // 77 differs from the 48 that init selected, so a form that asked the state for its
        // business would give the wrong answer.
        MybusinessDatum other;
        other.id = 9;
        other.business_id = 77;
        // The sheet is never shown: the form is read as the constructor built it, from the
        // registration made in initTestCase.
        PeekBottomSheet sheet(other, StockType::StockEdit, {}, false, nullptr);
        auto *form = qobject_cast<ServiceAdd *>(sheet.form());
        QVERIFY(form);
        QCOMPARE(form->businessId(), QStringLiteral("77"));
    }

    // The catalogue's delete goes for the current business when the list was given none:
    // the list reloaded after it is that business's. Edit opens the form on the swiped item.
    void deleteUsesTheCurrentBusiness() {
        QVERIFY(carttest::loadCart(*m_state, kListToken));
        InvoiceProductList *list = pushList(StockType::StockEdit, 420);
        QVERIFY(list);
        // One index serves both swipes, because nothing is saved or reloaded between them.
        const int row = rowOf(list, 102);
        QVERIFY(row >= 0);

        swipeOpen(list, row);
        pressAction(list, "swipeEdit");
        ServiceAdd *form = nullptr;
        QTRY_VERIFY((form = m_navigator->findChild<ServiceAdd *>()) != nullptr);
        QVERIFY(form->storedRow());
        QCOMPARE(form->storedRow()->stock_id, std::optional<qint64>(102));
        m_navigator->popUntil([](const QString &name) { return name == "InvoiceProductList"; });
        QTRY_VERIFY(!m_navigator->findChild<ServiceAdd *>());
        // The card has to be closed again before the next drag, as swipeOpen starts from a closed
        // card.
        QTRY_VERIFY(!list->swipe()->row());

        swipeOpen(list, row);
        pressAction(list, "swipeDelete");
        auto *confirm = sheetOn<chatbackupalert>(*m_navigator);
        QVERIFY(confirm);
        QVERIFY(cataloguetest::scriptBody(kListToken, QStringLiteral("product_delete"),
                                          {{"status", true}, {"msg", "Deleted"}}));
        buttonIn(confirm, QStringLiteral("continue"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(cataloguetest::seen(kListToken, "product_delete").size(),
                                  std::size_t(1), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(cataloguetest::seen(kListToken, "product_list").size(),
                                  std::size_t(1), 5000);
        // The 48 can only come from the state, since pushList gave the list no business.
        QVERIFY(cataloguetest::queryOf(cataloguetest::seen(kListToken, "product_list")[0])
                    .contains(QLatin1String("business_id=48")));
    }

    // Units without short names: a change of the unit converts by the unit stepped in, so
    // 2 pieces do not become 2 boxes at the piece price, and 1 box becomes 12 pieces.
    void batchUnitChangeConvertsByTheUnit() {
        // Neither unit has a short name, so a conversion that told units apart by name would take
        // them for the same one. The box holds 12 pieces and costs 100, not 12 times 10, so the
        // two prices cannot be mixed up unseen.
        ordered_json rice{
            {"stock_id", 301},
            {"product_id", 5301},
            {"product_name", "Loose Rice"},
            {"tracking_type", "batch"},
            {"qty_on_hand", "30"},
            {"sale_price", "10"},
            {"unit_type", "unit"},
            {"units",
             ordered_json::array(
                 {{{"unit_id", 1}, {"is_base", 1}, {"conversion_qty", 1}, {"sale_price", 10}},
                  {{"unit_id", 2}, {"is_base", 0}, {"conversion_qty", 12}, {"sale_price", 100}}})},
            {"batches", ordered_json::array({carttest::cartBatch(3011, 30, 10)})}};
        QVERIFY(carttest::loadCart(*m_state, kListToken, ordered_json::array({rice})));
        m_state->setBillMode(1);
        InvoiceProductList *list = pushList(StockType::StockAdd, 420);
        QVERIFY(list);
        clickPart(list, rowOf(list, 301), CardHit::Add);
        ItemBatchNo *sheet = sheetOn<ItemBatchNo>(*m_navigator);
        QVERIFY(sheet);
        // The row is shared with the state, so what the sheet's buttons do can be read from it
        // directly.
        const StockRow row = carttest::cartRow(*m_state, 301);
        // More than one child may bear the card's name after a rebuild, so only a visible card
        // counts. A failed check leaves just the lambda, not the test.
        const auto plus = [sheet] {
            widgetwaits::runQueued();  // the cards of the last step are rebuilt
            QPushButton *button = nullptr;
            for (QWidget *card : sheet->findChildren<QWidget *>(QStringLiteral("batchCard_0"))) {
                if (card->isVisible()) {
                    button = buttonIn(card, QStringLiteral("plus"));
                }
            }
            QVERIFY(button);
            button->click();
        };
        const auto chip = [sheet](int index) {
            widgetwaits::runQueued();  // the chips of the last step are rebuilt
            QPushButton *button = buttonIn(sheet, QStringLiteral("unitChip_%1").arg(index));
            QVERIFY(button);
            button->click();
        };
        plus();
        plus();
        QCOMPARE(row->batches[0].selectedQty, std::optional<qint64>(2));
        chip(1);  // 2 pieces make no whole box
        QVERIFY(!row->batches[0].selectedQty);
        // A cleared batch holds no quantity at all, while the row's text falls to 0.
        QCOMPARE(row->qtyController, QStringLiteral("0"));
        plus();
        // Both prices are asked from the cart's own rule instead of written down. The check that
        // they differ gives the later ones their worth: with equal prices a wrong unit would pass.
        const Decimal boxPrice =
            business::BillCartGroup::priceForBatch(row->batches[0], &row->units[1]);
        const Decimal piecePrice =
            business::BillCartGroup::priceForBatch(row->batches[0], &row->units[0]);
        QVERIFY(boxPrice != piecePrice);
        QCOMPARE(row->batches[0].selectedPrice, std::optional<Decimal>(boxPrice));
        chip(0);  // 1 box is 12 pieces at the piece price
        QCOMPARE(row->batches[0].selectedQty, std::optional<qint64>(12));
        QCOMPARE(row->batches[0].selectedPrice, std::optional<Decimal>(piecePrice));
        QCOMPARE(row->qtyController, QStringLiteral("12"));
        listPicture(sheet, QStringLiteral("item_batch_unit_change.png"));
    }

    // Two blank custom entries: each tick is its own, the second is not the first.
    void serialTickIsTheEntrysOwn() {
        QVERIFY(carttest::loadCart(*m_state, kListToken));
        m_state->setBillMode(1);
        InvoiceProductList *list = pushList(StockType::StockAdd, 420);
        QVERIFY(list);
        clickPart(list, rowOf(list, 106), CardHit::Add);
        ItemSerialNo *sheet = sheetOn<ItemSerialNo>(*m_navigator);
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->listed().size(), 2);
        // Each blank goes in front of the two stock serials and starts ticked, so 2 entries become
        // 4 and places 0 and 1 are the blanks.
        buttonIn(sheet, QStringLiteral("addCustom"))->click();
        buttonIn(sheet, QStringLiteral("addCustom"))->click();
        const StockRow phone = carttest::cartRow(*m_state, 106);
        QTRY_VERIFY(sheet->findChild<QWidget *>(QStringLiteral("serial_1")));
        QCOMPARE(phone->imei.size(), 4);
        QVERIFY(phone->imei[0].isSelected && phone->imei[1].isSelected);
        QWidget *second = sheet->findChild<QWidget *>(QStringLiteral("serial_1"));
        // The two blanks hold the same values, so a tick that searched for an equal entry would
        // change the first one. Only place 1 may change, and the quantity falls from 2 to 1.
        QTest::mouseClick(second->findChild<QCheckBox *>(QStringLiteral("tick")), Qt::LeftButton);
        QVERIFY(phone->imei[0].isSelected);
        QVERIFY(!phone->imei[1].isSelected);
        QCOMPARE(phone->qtyController, QStringLiteral("1"));
    }
};

// QTEST_MAIN and not the guiless form, because widgets need a QApplication.
QTEST_MAIN(ItemListKeepsDataTest)
#include "test_item_list_keeps_data.moc"
