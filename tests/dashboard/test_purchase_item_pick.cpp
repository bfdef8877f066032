/*
 * Walks a purchase bill editor and its item list through two rounds of picking, against a real
 * panel stack shown in a test window. Set-up stores a token and a selected business, loads the
 * cart for them and ties panel changes to redrawing the pane, so the test case relies on it having
 * run. Each pick is checked twice: as a quantity in the business provider's cart, and as a row on
 * the editor's card once the list has closed.
 */
#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>
#include <QVBoxLayout>
#include <QtTest>

#include "billing/BillingScreens.h"
#include "billing/PurchaseInvoiceCreateBill.h"
#include "billing/PurchaseItemsCard.h"
#include "boot/AppScreens.h"
#include "boot/BillEntryWiring.h"
#include "catalogue/itemlist/widgets/InvoiceProductList.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "dashboard/PanelPaneTestSupport.h"
#include "dashboard/PosMoreScreen.h"
#include "shared/BillCartTestSupport.h"
#include "shared/WidgetWaits.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"

using itemlist::CardHit;

// The purchase bill's "+ Add Item" as a user drives it on a wide window: the item list
// opened over the editor takes picks and hands them back by its done control or Escape,
// and opened again it still holds them.
class PurchaseItemPickTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made from a new UUID each run; the same value goes into the preferences and to loadCart, so
    // both speak of one session.
    QString m_token;
    std::unique_ptr<Navigator> m_nav;
    QWidget *m_pane = nullptr;

    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }

    void showTopPage() { dashboardtest::showTopPanelPage(m_pane); }
    template <class Screen>
    Screen *topScreen() {
        return dashboardtest::topPanelScreen<Screen>();
    }

    // Turns a stock id into a row, then clicks the middle of the asked part. An id not shown
    // leaves row at -1, and the null-rectangle check is there to catch that. A failed check
    // returns from this helper only, so the calling test slot carries on to its next line.
    void clickAt(InvoiceProductList *list, qint64 stockId, CardHit part) {
        const QList<StockRow> &shown = list->shownItems();
        int row = -1;
        for (int i = 0; i < shown.size(); ++i) {
            if (shown.at(i)->stock_id == stockId) {
                row = i;
            }
        }
        const QRect rect = list->partRect(row, part);
        QVERIFY2(!rect.isNull(), "part not shown");
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Returns null when the button is missing or hidden, or when no filled list shows within five
    // seconds, so callers must check the result.
    InvoiceProductList *openItemList(PurchaseInvoiceCreateBill *editor) {
        auto *add = editor->itemsCard()->findChild<QPushButton *>(QStringLiteral("addItem"));
        if (add == nullptr || !add->isVisible()) {
            return nullptr;
        }
        QTest::mouseClick(add, Qt::LeftButton);
        InvoiceProductList *list = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                // Looked up afresh on each poll. It may be set while the list is still loading,
                // which is why the wait's own result decides what is returned.
                list = topScreen<InvoiceProductList>();
                return list && list->isVisible() && list->layoutLoaded() &&
                       !list->shownItems().isEmpty();
            },
            5000);
        return shown ? list : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Must come before the PrefUtils setters below, so that they write to the temporary
        // directory.
        PrefStore::init(m_dir.filePath("preferences.json"));
        m_token = QStringLiteral("purchase-pick-") + QUuid::createUuid().toString(QUuid::Id128);
        PrefUtils::setToken(m_token);
        PrefUtils::setIsGridView(false);
        registerAppScreens();
        installBillEntryWiring();
        MybusinessDatum shop;
        shop.id = 1501;
        shop.business_id = 42;
        business()->setSelectedBusiness(shop);
        QVERIFY(carttest::loadCart(*business(), m_token));

        m_nav = dashboardtest::paneWindow(&m_pane);
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
        // Connected only once m_pane is set, because showTopPage draws into it.
        connect(panel(), &PanelNavigationProvider::changed, this, [this] { showTopPage(); });
    }

    void cleanupTestCase() {
        // The panel goes first: its change signal can still call showTopPage, which needs the
        // window's pane.
        panel()->reset();
        m_nav.reset();
    }

    void picksComeBackToTheEditorByDoneAndEscape() {
        QWidget *made = ScreenRegistry::make(ScreenKey::PurchaseInvoiceCreateBill{}, "test");
        auto *editor = qobject_cast<PurchaseInvoiceCreateBill *>(made);
        QVERIFY(editor);
        panel()->push(QStringLiteral("PurchaseInvoiceCreateBill"), editor);
        QVERIFY(QTest::qWaitFor([editor] { return editor->startupDone(); }, 8000));
        QCOMPARE(editor->itemsCard()->rows().size(), 0);

        InvoiceProductList *list = openItemList(editor);
        QVERIFY(list);
        QVERIFY(list->findChild<QWidget *>(QStringLiteral("backButton")));
        clickAt(list, 102, CardHit::Add);
        // The pick reaches the cart at once, before the done control is used.
        QCOMPARE(carttest::cartRow(*business(), 102)->qtyController, QStringLiteral("1"));
        auto *done = list->findChild<QPushButton *>(QStringLiteral("continueBar"));
        QTRY_VERIFY(done && done->isVisible());
        QDir().mkpath(QStringLiteral("shots"));
        QVERIFY(widgetwaits::laidOut(done));
        m_nav->grab().save(QStringLiteral("shots/purchase_item_list_done.png"));
        QTest::mouseClick(done, Qt::LeftButton);
        // Compares pointers: the same editor must return, not a newly built one.
        QTRY_COMPARE(topScreen<PurchaseInvoiceCreateBill>(), editor);
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(editor->itemsCard()->rows().size(), 1);

        // Opened again it still holds the pick; Escape hands the second one back too.
        list = openItemList(editor);
        QVERIFY(list);
        QCOMPARE(carttest::cartRow(*business(), 102)->qtyController, QStringLiteral("1"));
        clickAt(list, 101, CardHit::Add);
        QTest::keyClick(list->view(), Qt::Key_Escape);
        QTRY_COMPARE(topScreen<PurchaseInvoiceCreateBill>(), editor);
        QTRY_COMPARE(editor->itemsCard()->rows().size(), 2);
        QCOMPARE(carttest::cartRow(*business(), 101)->qtyController, QStringLiteral("1"));
        QCOMPARE(carttest::cartRow(*business(), 102)->qtyController, QStringLiteral("1"));
        QVERIFY(widgetwaits::laidOut(editor));
        m_nav->grab().save(QStringLiteral("shots/purchase_editor_with_picks.png"));
    }
};

// Widgets need the QApplication this macro creates; the moc include below is needed because a
// Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(PurchaseItemPickTest)
#include "test_purchase_item_pick.moc"
