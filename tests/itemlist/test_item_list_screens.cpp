#include <QLabel>
#include <utility>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "catalogue/itemlist/widgets/CardSwipe.h"
#include "catalogue/itemlist/widgets/InvoiceProductList.h"
#include "catalogue/itemlist/widgets/ItemBatchNo.h"
#include "catalogue/itemlist/widgets/ItemListScreens.h"
#include "catalogue/itemlist/widgets/ItemSerialNo.h"
#include "catalogue/itemlist/widgets/PeekBottomSheet.h"
#include "components/Slidable.h"
#include "components/SlidableController.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/BillCartTestSupport.h"
#include "shared/ManualTimers.h"
#include "shared/WidgetWaits.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"

using namespace itemlist;
using nlohmann::ordered_json;

namespace {

const QString kToken = QStringLiteral("item-list-screens-test");

void savePicture(QWidget *widget, const QString &name) {
    QVERIFY(widgetwaits::drawn(widget));
    const QString path = QDir::current().absoluteFilePath(name);
    widget->grab().save(path);
    qInfo().noquote() << "picture" << path;
}

// The sheet of type T on the navigator once its entrance is over.
template <class T>
T *openSheet(Navigator &navigator) {
    T *sheet = nullptr;
    if (!QTest::qWaitFor([&] { return (sheet = navigator.findChild<T *>()) != nullptr; }, 10000)) {
        return nullptr;
    }
    const QPointer<T> shown(sheet);
    (void)widgetwaits::settled(sheet);
    return shown;
}

QPushButton *button(QWidget *in, const QString &name) {
    return in->findChild<QPushButton *>(name);
}

}  // namespace

// The item list, the batch and serial sheets and the delete confirmation, driven as a
// cashier does, against the test server's catalogue route; the cart is checked in the
// business state.
class ItemListScreensTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Navigator> m_navigator;
    AddBusinesProvider *m_state = nullptr;
    ManualTimers m_timers;

    InvoiceProductList *openList(StockType mode, int width = 420) {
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

    void click(InvoiceProductList *list, int row, CardHit part, qsizetype batch = -1) {
        const QRect rect = list->partRect(row, part, batch);
        QVERIFY2(!rect.isNull(), "part not shown");
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    int rowOf(InvoiceProductList *list, qint64 stockId) {
        const QList<StockRow> &shown = list->shownItems();
        for (int i = 0; i < shown.size(); ++i) {
            if (shown.at(i)->stock_id == stockId) {
                return i;
            }
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        m_state = appContainer().read(addBusinesProvider);
    }

    void init() {
        cataloguetest::reset(kToken);
        PrefUtils::setIsGridView(false);
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(420, 900);
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }

    void cleanup() { m_navigator.reset(); }

    // Each keystroke rebuilds at once and once more 400 ms after the last one.
    void searchRebuildsAgainAfterTheLastKeystroke() {
        QVERIFY(carttest::loadCart(*m_state, kToken));
        InvoiceProductList *list = openList(StockType::StockEdit);
        QVERIFY(list);
        const int start = list->rebuildCount();
        QTest::keyClicks(list->searchField(), QStringLiteral("te"));
        QCOMPARE(list->rebuildCount(), start + 2);
        m_timers.advance(std::chrono::milliseconds(399));
        QCOMPARE(list->rebuildCount(), start + 2);
        QTest::keyClicks(list->searchField(), QStringLiteral("a"));
        m_timers.advance(std::chrono::milliseconds(399));
        QCOMPARE(list->rebuildCount(), start + 3);  // the new keystroke restarted the wait
        m_timers.advance(std::chrono::milliseconds(1));
        QCOMPARE(list->rebuildCount(), start + 4);
        QCOMPARE(list->shownItems().size(), 1);
        QCOMPARE(list->shownItems().first()->stock_id, 101);

        // Nothing matching is an empty list, not the empty state.
        list->searchField()->setText(QStringLiteral("zzz"));
        QVERIFY(list->shownItems().isEmpty());
        QCOMPARE(list->body(), InvoiceProductList::Body::Items);
    }

    // A row given a new barcode in place is found by the next keystroke: the state's
    // change notice has the search read the rows again.
    void aRowChangedInPlaceIsFoundByTheNextKeystroke() {
        QVERIFY(carttest::loadCart(*m_state, kToken));
        InvoiceProductList *list = openList(StockType::StockEdit);
        QVERIFY(list);
        list->searchField()->setText(QStringLiteral("zq-7"));
        QVERIFY(list->shownItems().isEmpty());
        QVERIFY(!m_state->stockList().isEmpty());
        const StockRow row = m_state->stockList().first();
        m_state->applyStickerBarcode(row, QStringLiteral("ZQ-77"));
        list->searchField()->setText(QStringLiteral("zq-77"));
        QCOMPARE(list->shownItems().size(), 1);
        QCOMPARE(list->shownItems().first(), row);
    }

    void anEmptyCatalogueShowsNodata() {
        // The list asks for the first page itself when nothing is loaded.
        QVERIFY(carttest::loadCart(*m_state, kToken, ordered_json::array()));
        QVERIFY(cataloguetest::scriptBody(kToken, QStringLiteral("stock_list"),
                                          cataloguetest::stockPage(ordered_json::array())));
        InvoiceProductList *list = openList(StockType::StockEdit);
        QVERIFY(list);
        QTRY_COMPARE(int(cataloguetest::seen(kToken, QStringLiteral("stock_list")).size()), 2);
        QTRY_COMPARE(list->body(), InvoiceProductList::Body::Nodata);
    }

    // A stock reply that cannot be read is a failure with Retry, not "No data available";
    // Retry asks again and shows what comes.
    void anUnreadableStockPageOffersRetry() {
        QVERIFY(carttest::loadCart(*m_state, kToken, ordered_json::array()));
        ordered_json broken = cataloguetest::stockPage(cataloguetest::stockRows(1, 3));
        broken["data"]["pagination"] = "none";
        QVERIFY(cataloguetest::scriptBody(kToken, QStringLiteral("stock_list"), broken));
        InvoiceProductList *list = openList(StockType::StockEdit);
        QVERIFY(list);
        QTRY_COMPARE(list->body(), InvoiceProductList::Body::Failed);
        QVERIFY(
            cataloguetest::scriptBody(kToken, QStringLiteral("stock_list"),
                                      cataloguetest::stockPage(cataloguetest::stockRows(1, 3))));
        QWidget *retry = nullptr;
        for (QWidget *button : list->findChildren<QWidget *>(QStringLiteral("retryLoad"))) {
            retry = button->isVisible() ? button : retry;
        }
        QVERIFY(retry != nullptr);
        QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
        QTRY_COMPARE(list->body(), InvoiceProductList::Body::Items);
        QCOMPARE(list->shownItems().size(), 3);
    }

    // A full page in the list layout: scrolling near the end asks for the next page; the
    // grid shows what is loaded and asks for nothing.
    void theListPagesAndTheGridDoesNot() {
        QVERIFY(
            cataloguetest::scriptBody(kToken, QStringLiteral("stock_list"),
                                      cataloguetest::stockPage(cataloguetest::stockRows(1, 1000))));
        commontest::Outcome<bool> loaded;
        m_state->getStock_list(false, QStringLiteral("2"), QString(), nullptr, loaded.completion());
        QVERIFY(loaded.wait() && loaded.value == true);
        cataloguetest::reset(kToken);

        PrefUtils::setIsGridView(true);
        InvoiceProductList *grid = openList(StockType::StockEdit, 800);
        QVERIFY(grid && grid->isGridView());
        QScrollBar *bar = grid->view()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTest::qWait(200);  // nothing more is to be asked: a bounded look
        QVERIFY(cataloguetest::seen(kToken, QStringLiteral("stock_list")).empty());
        // 800 wide less the margins holds 5 columns, all on screen.
        const QRect fifth = grid->view()->visualRect(grid->view()->model()->index(4, 0));
        QCOMPARE(fifth.top(), grid->view()->visualRect(grid->view()->model()->index(0, 0)).top());
        QVERIFY(fifth.right() < grid->view()->viewport()->width());
        savePicture(m_navigator.get(), QStringLiteral("item_list_grid.png"));

        QVERIFY(cataloguetest::scriptBody(
            kToken, QStringLiteral("stock_list"),
            cataloguetest::stockPage(cataloguetest::stockRows(1001, 10)), 300));
        grid->setGridView(false);
        bar = grid->view()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(int(cataloguetest::seen(kToken, QStringLiteral("stock_list")).size()), 1);
        QVERIFY(cataloguetest::queryOf(cataloguetest::seen(kToken, QStringLiteral("stock_list"))[0])
                    .contains(QLatin1String("page=2")));
        QTRY_COMPARE(m_state->stockList().size(), 1010);
    }

    // The batch picker's unit caption follows the bill: a sale sells in a unit, a
    // purchase buys in it.
    void batchPickerNamesTheUnitByBillKind() {
        QVERIFY(carttest::loadCart(*m_state, kToken));
        const StockRow rice = carttest::cartRow(*m_state, 103);
        QVERIFY(!rice->units.isEmpty());
        const std::pair<int, QString> cases[] = {{1, QStringLiteral("UNIT TO SELL IN")},
                                                 {3, QStringLiteral("UNIT TO BUY IN")}};
        for (const auto &[mode, caption] : cases) {
            m_state->setBillMode(mode);
            ItemBatchNo sheet(rice);
            auto *label = sheet.findChild<QLabel *>(QStringLiteral("unitCaption"));
            QVERIFY(label);
            QCOMPARE(label->text(), caption);
        }
        m_state->setBillMode(1);
    }

    // From a sale bill: a plain item by its stepper, a batch item through "Add to Bill"
    // and a serial item through its picker; the bill holds all three.
    void aSaleBillTakesPlainBatchAndSerialItems() {
        QVERIFY(carttest::loadCart(*m_state, kToken));
        m_state->setBillMode(1);
        InvoiceProductList *list = openList(StockType::StockAdd);
        QVERIFY(list);
        const StockRow soap = carttest::cartRow(*m_state, 102);
        const StockRow rice = carttest::cartRow(*m_state, 103);
        const StockRow phone = carttest::cartRow(*m_state, 106);

        click(list, rowOf(list, 102), CardHit::Add);
        QCOMPARE(soap->qtyController, QStringLiteral("1"));
        click(list, rowOf(list, 102), CardHit::Plus);
        QCOMPARE(soap->qtyController, QStringLiteral("2"));
        QVERIFY(list->continueBarShown());  // narrow: the way back to the bill

        // A batch item opens its picker: the expired batch has no stepper.
        click(list, rowOf(list, 103), CardHit::Add);
        ItemBatchNo *batches = openSheet<ItemBatchNo>(*m_navigator);
        QVERIFY(batches);
        QWidget *expired = batches->findChild<QWidget *>(QStringLiteral("batchCard_2"));
        QVERIFY(expired && !button(expired, QStringLiteral("plus")));
        QWidget *first = batches->findChild<QWidget *>(QStringLiteral("batchCard_0"));
        QVERIFY(first);
        QVERIFY(!button(batches, QStringLiteral("addToBill"))->isEnabled());
        button(first, QStringLiteral("plus"))->click();
        first = batches->findChild<QWidget *>(QStringLiteral("batchCard_0"));
        button(first, QStringLiteral("plus"))->click();
        QCOMPARE(rice->batches[0].selectedQty, 2);
        savePicture(batches, QStringLiteral("item_batch_sheet.png"));
        QPushButton *addToBill = button(batches, QStringLiteral("addToBill"));
        QVERIFY(addToBill->isEnabled());
        addToBill->click();
        QTRY_VERIFY(!m_navigator->findChild<ItemBatchNo *>());
        QVERIFY(rice->units[0].selected);

        // A serial item: the picker loads its units from the row, one is ticked.
        click(list, rowOf(list, 106), CardHit::Add);
        ItemSerialNo *serials = openSheet<ItemSerialNo>(*m_navigator);
        QVERIFY(serials);
        QTRY_COMPARE(serials->listed().size(), 2);
        QVERIFY(cataloguetest::seen(kToken, QStringLiteral("imei_list")).empty());
        QWidget *line = serials->findChild<QWidget *>(QStringLiteral("serial_0"));
        QVERIFY(line);
        line->findChild<QCheckBox *>(QStringLiteral("tick"))->click();
        QCOMPARE(phone->qtyController, QStringLiteral("1"));
        // A blank custom entry is refused on "Add".
        button(serials, QStringLiteral("addCustom"))->click();
        QCOMPARE(phone->qtyController, QStringLiteral("2"));
        button(serials, QStringLiteral("add"))->click();
        QVERIFY(m_navigator->findChild<ItemSerialNo *>());
        QTRY_VERIFY(serials->findChild<QWidget *>(QStringLiteral("serial_0")));
        savePicture(serials, QStringLiteral("item_serial_sheet.png"));
        button(serials->findChild<QWidget *>(QStringLiteral("serial_0")),
               QStringLiteral("deleteCustom"))
            ->click();
        QCOMPARE(phone->qtyController, QStringLiteral("1"));
        // The back key leaves the sheet open.
        QVERIFY(!NavRoute::of(serials)->maybeClose());
        button(serials, QStringLiteral("add"))->click();
        QTRY_VERIFY(!m_navigator->findChild<ItemSerialNo *>());

        QList<qint64> bill;
        for (const StockRow &row : m_state->billItems()) {
            bill << row->stock_id.value_or(0);
        }
        QCOMPARE(bill, (QList<qint64>{102, 103, 106}));
        QCOMPARE(m_state->subtotal(), Decimal::fromWhole(2 * 118 + 2 * 110 + 9000));
        savePicture(m_navigator.get(), QStringLiteral("item_list_rows.png"));

        // Typing 0 takes the soap out at once; the row offers Add again.
        click(list, rowOf(list, 102), CardHit::QuantityField);
        QLineEdit *editor = list->findChild<QLineEdit *>(QStringLiteral("quantityEditor"));
        QVERIFY(editor && editor->isVisible());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("0"));
        QCOMPARE(soap->qtyController, QStringLiteral("0"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(soap->qtyController, QStringLiteral("0"));
        QVERIFY(!list->partRect(rowOf(list, 102), CardHit::Add).isNull());
    }

    // A card is swiped on the kit's swipeable row, laid over that card alone while it is
    // away from rest: a short drag springs back, a long one opens Edit and Delete at 40 %
    // of the width. The drag's release is no tap (a sale's card would add the item); a
    // press beside the open row, or a scroll, covers it again and does nothing else.
    void aCardSwipesOnTheKitsRow() {
        QVERIFY(carttest::loadCart(*m_state, kToken));
        m_state->setBillMode(1);
        InvoiceProductList *list = openList(StockType::StockAdd);
        QVERIFY(list);
        m_navigator->resize(420, 480);  // short enough to scroll
        QTRY_VERIFY(list->view()->verticalScrollBar()->maximum() > 0);
        const StockRow soap = carttest::cartRow(*m_state, 102);
        const QString before = soap->qtyController;
        const int row = rowOf(list, 102);
        CardSwipe *swipe = list->swipe();
        QWidget *viewport = list->view()->viewport();
        const QRect card = list->view()->visualRect(list->view()->model()->index(row, 0));
        const auto drag = [&](int distance) {
            const QPoint from(card.right() - 40, card.top() + 20);
            QTest::mousePress(viewport, Qt::LeftButton, {}, from);
            for (int step = 1; step <= 6; ++step) {
                const QPoint at = from - QPoint(distance * step / 6, 0);
                QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(viewport, &move);
            }
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(distance, 0));
        };
        QVERIFY(!swipe->row());

        drag(card.width() / 10);
        QTRY_VERIFY(!swipe->row());
        QCOMPARE(soap->qtyController, before);

        drag(card.width() / 2);
        QVERIFY(swipe->row());
        QCOMPARE(swipe->swipedRow(), row);
        QCOMPARE(viewport->findChildren<Slidable *>().size(), 1);
        QCOMPARE(swipe->row()->geometry(), card);
        QTRY_COMPARE(swipe->row()->controller()->animationValue(), CardSwipe::kPaneShare);
        QCOMPARE(soap->qtyController, before);
        QWidget *pane = swipe->row()->actionPane();
        QVERIFY(pane && pane->findChild<QWidget *>(QStringLiteral("swipeEdit")) &&
                pane->findChild<QWidget *>(QStringLiteral("swipeDelete")));
        QCOMPARE(pane->width(), qRound(card.width() * CardSwipe::kPaneShare));
        savePicture(m_navigator.get(), QStringLiteral("item_list_swiped.png"));

        // The rice's Add beside it would open the batch picker.
        click(list, rowOf(list, 103), CardHit::Add);
        QVERIFY(!m_navigator->findChild<ItemBatchNo *>());  // it opens at once when it opens
        QTRY_VERIFY(!swipe->row());

        drag(card.width() / 2);
        QVERIFY(swipe->row());
        list->view()->verticalScrollBar()->setValue(40);
        QTRY_VERIFY(!swipe->row());
        QTRY_VERIFY(viewport->findChildren<Slidable *>().isEmpty());
    }

    // The confirmation's close icon deletes nothing; Continue deletes and closes it.
    void deleteAsksFirst() {
        int continued = 0;
        NavRoute *route =
            ItemListScreens::confirmDelete(m_navigator.get(), [&continued](QWidget *sheet) {
                ++continued;
                NavRoute::of(sheet)->close();
            });
        QVERIFY(route);
        auto *sheet = openSheet<chatbackupalert>(*m_navigator);
        QVERIFY(sheet);
        QVERIFY(!route->maybeClose());
        button(sheet, QStringLiteral("close"))->click();
        QTRY_VERIFY(!m_navigator->findChild<chatbackupalert *>());
        QCOMPARE(continued, 0);

        ItemListScreens::confirmDelete(m_navigator.get(), [&continued](QWidget *confirm) {
            ++continued;
            NavRoute::of(confirm)->close();
        });
        sheet = openSheet<chatbackupalert>(*m_navigator);
        QVERIFY(sheet);
        button(sheet, QStringLiteral("continue"))->click();
        QCOMPARE(continued, 1);
        QTRY_VERIFY(!m_navigator->findChild<chatbackupalert *>());
    }
};

QTEST_MAIN(ItemListScreensTest)
#include "test_item_list_screens.moc"
