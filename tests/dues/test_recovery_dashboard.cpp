#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "boot/AppScreens.h"
#include "boot/SettingsProviderSeams.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/LiveTheme.h"
#include "dashboard/DashboardLists.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "dues/screens/DuesScreens.h"
#include "dues/screens/RecoveryDashboard.h"
#include "dues/screens/RecoveryPaymentHistory.h"
#include "dues/screens/SaleRecoveryPage.h"
#include "home/HomeRoutes.h"
#include "models/rules/Converters.h"
#include "parties/PartyListScreen.h"
#include "shared/BillsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PlaceholderPage.h"
#include "ui/ScreenNotices.h"
#include "ui/ScreenRegistry.h"

using billstest::queryOf;
using nlohmann::ordered_json;

namespace {

QString labelText(QWidget *root, const QString &name) {
    auto *label = root ? root->findChild<QLabel *>(name) : nullptr;
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

void wheelDown(QAbstractScrollArea *area, int notches) {
    QWidget *viewport = area->viewport();
    const QPointF at = viewport->rect().center();
    for (int i = 0; i < notches; ++i) {
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
        QCoreApplication::processEvents();
    }
}

// The pages of a party's bills of one type the server was asked for, in order.
QList<int> pagesAsked(const QString &token, const QString &party, const QString &type) {
    QList<int> pages;
    for (const ordered_json &request : billstest::seen(token, QStringLiteral("bills"))) {
        if (queryOf(request, "party_id") == party && queryOf(request, "bill_type") == type) {
            pages << queryOf(request, "page").toInt();
        }
    }
    return pages;
}

QList<int> paymentPagesAsked(const QString &token, const QString &party) {
    QList<int> pages;
    for (const ordered_json &request : billstest::seen(token, QStringLiteral("payment/list"))) {
        if (queryOf(request, "party_id") == party) {
            pages << queryOf(request, "page").toInt();
        }
    }
    return pages;
}

// A page of the list is on its way while its spinner shows.
bool loadingMore(QWidget *page) {
    auto *spinner = page->findChild<QWidget *>(QStringLiteral("loadingMore"));
    return spinner != nullptr && !spinner->isHidden();
}

// The cards the section shows; a replaced card lingers hidden until it is deleted.
QList<QWidget *> shownCards(QWidget *page, const QString &name) {
    QList<QWidget *> shown;
    for (QWidget *card : page->findChildren<QWidget *>(name)) {
        if (!card->isHidden()) {
            shown << card;
        }
    }
    return shown;
}

}  // namespace

// The party dues ledger as a user reaches it, from the dashboard's dues list and from the
// party list, against the test server's ledger, bills and payments.
class RecoveryDashboardTest : public QObject {
    Q_OBJECT

    QWidget m_window;
    Navigator *m_navigator = nullptr;
    QString m_token;

    AddBusinesProvider *business() { return appContainer().read(addBusinesProvider); }
    PanelNavigationProvider *panel() { return appContainer().read(panelNavProvider); }

    // What the window shows now, laid out; nothing here waits on a clock.
    void shot(const QString &name) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QDir().mkpath(QStringLiteral(TANDIRO_DUES_SHOTS));
        QVERIFY(m_window.grab().save(QStringLiteral(TANDIRO_DUES_SHOTS "/") + name + ".png"));
    }

    // What the panel stack just got, shown in a page of its own the way the detail pane
    // would show it.
    RecoveryDashboard *showPanelTop() {
        if (!panel()->current()) {
            return nullptr;
        }
        auto *screen = qobject_cast<RecoveryDashboard *>(panel()->current()->screen.data());
        if (screen == nullptr) {
            return nullptr;
        }
        m_navigator->pushPage(QStringLiteral("ledger"), [screen](QWidget *) { return screen; });
        return QTest::qWaitFor([screen] { return screen->isVisible(); }, 10000) ? screen : nullptr;
    }

    RecoveryDashboard *openLedger(qint64 id, const QString &name, const QString &contact) {
        DuePartyListDatum party;
        party.id = id;
        party.party_name = name;
        party.contact_number = contact;
        panel()->push(QStringLiteral("RecoveryDashboard"),
                      ScreenRegistry::make(ScreenKey::RecoveryDashboard{party}, "test"));
        return showPanelTop();
    }

    // Back to the first page, the closed ledgers gone: one that lingers would still page
    // its lists on the next test's replies.
    bool closeTop() {
        while (m_navigator->count() > 1) {
            m_navigator->pop();
        }
        panel()->reset();
        return QTest::qWaitFor(
            [this] { return m_window.findChildren<RecoveryDashboard *>().isEmpty(); }, 10000);
    }

    // The collect sheet a test's factory made, closed as its close button would.
    bool closeSheet() {
        if (!QTest::qWaitFor(
                [this] { return m_navigator->topRoute() && m_navigator->topRoute()->isModal(); },
                10000)) {
            return false;
        }
        m_navigator->topRoute()->close();
        return QTest::qWaitFor(
            [this] { return m_navigator->topRoute() && !m_navigator->topRoute()->isModal(); },
            10000);
    }

    static void click(QWidget *widget) {
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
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
        m_token = QStringLiteral("ledger-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        PrefUtils::setToken(m_token);
        PrefUtils::setdeviceId(QStringLiteral("ledger-device"));
        QVERIFY(
            businesstest::script(m_token, QStringLiteral("my_bussinesses"),
                                 {.fixture = QStringLiteral("more/businesses.json"), .times = 0}));
        m_window.resize(1280, 760);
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
        panel()->setClock([] {
            static std::int64_t now = 0;
            return now += 1'000'000;
        });
    }

    void cleanup() {
        // A failed test's unused bill and ledger answers would be the next test's.
        commontest::resetCountedFor("bills", m_token);
        commontest::call(HttpMethod::post, QStringLiteral("test/devices/reset"),
                         {{"token", m_token.toStdString()}});
        QVERIFY(closeTop());
    }

    // A click on the first party's card of the dashboard's dues list opens its ledger: the
    // figures, the market badge and the sections from the server; the chips switch the
    // sections, and the wheel pages the sale bills, one request a page.
    void fromTheDashboardDuesList() {
        QVERIFY(billstest::script(m_token, QStringLiteral("getledger"),
                                  {.fixture = QStringLiteral("dues/ledger_counts_as_texts.json")}));
        QVERIFY(
            commontest::call(HttpMethod::post, QStringLiteral("test/devices/script"),
                             {{"token", m_token.toStdString()},
                              {"route", "market_check"},
                              {"status", 200},
                              {"body",
                               {{"status", true},
                                {"data", {{"9876543210", {{"self", false}, {"market", true}}}}}}}})
                .value("status", false));
        auto *dashboard = new NewInvoiceDashboard(true);
        m_navigator->pushPage(QStringLiteral("dashboard"),
                              [dashboard](QWidget *) { return dashboard; });
        DuesListView *dues = dashboard->duesView();
        QVERIFY(QTest::qWaitFor(
            [dues] {
                return dues->isVisible() && dues->count() > 0 && !dues->cardRect(0).isEmpty();
            },
            10000));
        QTest::mouseClick(dues, Qt::LeftButton, {}, dues->cardRect(0).center());
        QTRY_VERIFY(panel()->current() && panel()->current()->name == "RecoveryDashboard");
        m_navigator->pop();  // the dashboard
        RecoveryDashboard *ledger = showPanelTop();
        QVERIFY(ledger);
        QCOMPARE(ledger->partyIdText(), QStringLiteral("311"));

        QTRY_COMPARE(labelText(ledger, "sales:label"), QStringLiteral("Total sales (3 Invoices)"));
        QCOMPARE(labelText(ledger, "sales:amount"), QStringLiteral("\u20B92250.50"));
        QCOMPARE(labelText(ledger, "sales:due"), QStringLiteral("\u20B91122.00 Due"));
        QCOMPARE(labelText(ledger, "purchases:label"),
                 QStringLiteral("Total purchase (2.6 Invoices)"));
        QCOMPARE(labelText(ledger, "saleReturns:label"),
                 QStringLiteral("Total sales return 2 Invoices"));
        QCOMPARE(labelText(ledger, "purchaseReturns:label"),
                 QStringLiteral("Total purchase return (1 Invoices)"));
        // (1122 - 100.25) - (400 - 25.5): the party is to pay
        QCOMPARE(labelText(ledger, "netDue"), QStringLiteral("\u20B9647.25 To receive"));
        QCOMPARE(labelText(ledger, "billCount"), QStringLiteral("4 Bills"));
        const auto chip = [ledger](int i) {
            return ledger->findChild<QPushButton *>(QStringLiteral("sectionChip:%1").arg(i));
        };
        QCOMPARE(chip(0)->text(), QStringLiteral("Sell (3)"));
        QCOMPARE(chip(1)->text(), QStringLiteral("Sale return (2)"));
        QCOMPARE(chip(2)->text(), QStringLiteral("Purchase (3)"));
        QCOMPARE(chip(3)->text(), QStringLiteral("Purchase return (1)"));
        QTRY_COMPARE(labelText(ledger, "defaulterBadge"), QStringLiteral("Flagged in the market"));
        QTRY_VERIFY(ledger->findChild<QLabel *>(QStringLiteral("defaulterBadge"))->isVisible());

        SaleRecoveryPage *sales = ledger->billPage(0);
        QTRY_COMPARE(sales->shownBills().size(), 10);
        shot(QStringLiteral("ledger_sales"));

        click(chip(1));
        QCOMPARE(ledger->selectedIndex(), 1);
        QVERIFY(ledger->billPage(1)->isVisible() && !sales->isVisible());
        QTRY_COMPARE(ledger->billPage(1)->shownBills().size(), 3);
        click(chip(4));
        QVERIFY(ledger->paymentHistory()->isVisible());
        QTRY_VERIFY(ledger->paymentHistory()->shownPayments().size() >= 5);
        shot(QStringLiteral("ledger_payments"));
        click(chip(0));
        QVERIFY(sales->isVisible());

        // Page 2 answers slowly: the wheel turned on and on asks for it once.
        QVERIFY(billstest::script(m_token, QStringLiteral("bills"), {.delayMs = 1200}));
        wheelDown(sales->list(), 40);
        QTRY_VERIFY(sales->findChild<QWidget *>(QStringLiteral("loadingMore"))->isVisible());
        wheelDown(sales->list(), 10);
        QTRY_COMPARE_WITH_TIMEOUT(sales->shownBills().size(), 20, 5000);
        QCOMPARE(pagesAsked(m_token, QStringLiteral("311"), QStringLiteral("1")).count(2), 1);

        // At the list's end its last bill's card shows and the first bills' cards are let
        // go; back at the top the first card is there before any later turn.
        const auto cardOf = [sales](const business::PartyBillRow &row) -> QWidget * {
            const auto &bill = row->json();
            const auto found = bill.find("order_id");
            const QString orderId = found == bill.end() ? QString() : rules::textForm(*found);
            for (QWidget *card : shownCards(sales, QStringLiteral("billCard"))) {
                if (labelText(card, "billOrderId") == orderId) {
                    return card;
                }
            }
            return nullptr;
        };
        QScrollBar *bar = sales->list()->verticalScrollBar();
        QTRY_VERIFY(!loadingMore(sales));
        bar->setValue(bar->maximum());
        QTRY_VERIFY(cardOf(sales->shownBills().last()) != nullptr &&
                    cardOf(sales->shownBills().last())->isVisible());
        const business::PartyBillRow first = sales->shownBills().first();
        QTRY_VERIFY(cardOf(first) == nullptr);
        bar->setValue(0);
        QVERIFY(cardOf(first) != nullptr && cardOf(first)->isVisible());
    }

    // A row of the party list in ledger mode opens the walk-in customer's ledger as party 0.
    void fromThePartyListWalkIn() {
        ScreenKey::PartyListScreen key;
        key.showBack = true;
        auto *list = qobject_cast<PartyListScreen *>(ScreenRegistry::make(key, "ledger test"));
        QVERIFY(list);
        m_navigator->pushPage(QStringLiteral("parties"), [list](QWidget *) { return list; });
        QListView *rows = list->rows();
        QTRY_VERIFY(rows->isVisible() && rows->model()->rowCount() > 1 &&
                    !rows->visualRect(rows->model()->index(0, 0)).isEmpty());
        const QRect rect = rows->visualRect(rows->model()->index(0, 0));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rect.center());
        QTRY_VERIFY(panel()->current() &&
                    qobject_cast<RecoveryDashboard *>(panel()->current()->screen.data()));
        m_navigator->pop();
        RecoveryDashboard *ledger = showPanelTop();
        QVERIFY(ledger);
        QCOMPARE(ledger->partyIdText(), QStringLiteral("0"));
        QTRY_VERIFY(!billstest::seen(m_token, QStringLiteral("getledger")).empty());
        bool askedForZero = false;
        for (const ordered_json &request : billstest::seen(m_token, QStringLiteral("getledger"))) {
            askedForZero = askedForZero || queryOf(request, "party_id") == QLatin1String("0");
        }
        QVERIFY(askedForZero);
        QCOMPARE(labelText(ledger, "partyAvatar"), QStringLiteral("W"));
    }

    // Before the first ledger reply every figure is zero; returns above the bills' dues make
    // the net due negative.
    void zerosThenNegativeNetDue() {
        QVERIFY(billstest::script(
            m_token, QStringLiteral("getledger"),
            {.fixture = QStringLiteral("dues/ledger_returns_above_dues.json"), .delayMs = 4000}));
        RecoveryDashboard *ledger = openLedger(902, QStringLiteral("asha"), QStringLiteral("91"));
        QVERIFY(ledger);
        for (const char *tile : {"purchases", "sales", "purchaseReturns", "saleReturns"}) {
            QCOMPARE(labelText(ledger, QLatin1String(tile) + QStringLiteral(":amount")),
                     QStringLiteral("\u20B90.00"));
            QCOMPARE(labelText(ledger, QLatin1String(tile) + QStringLiteral(":due")),
                     QStringLiteral("\u20B90.00 Due"));
        }
        QCOMPARE(labelText(ledger, "netDue"), QStringLiteral("\u20B90.00 Due"));
        QCOMPARE(labelText(ledger, "billCount"), QStringLiteral("0 Bills"));
        const QStringList zeroLabels{"Sell (0)", "Sale return (0)", "Purchase (0)",
                                     "Purchase return (0)", "Payment history"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(
                ledger->findChild<QPushButton *>(QStringLiteral("sectionChip:%1").arg(i))->text(),
                zeroLabels.at(i));
        }
        QCOMPARE(labelText(ledger, "partyAvatar"), QStringLiteral("A"));
        QVERIFY(!ledger->findChild<QLabel *>(QStringLiteral("defaulterBadge"))->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(labelText(ledger, "netDue"),
                                  QStringLiteral("\u20B9250.75 To pay"), 15000);
    }

    // The collect button hands the sheet the shown section's bill types.
    void collectHandsTheSectionsBillTypes() {
        QList<ScreenKey::PayRecovery> asked;
        ScreenRegistry::add<ScreenKey::PayRecovery>([&asked](const ScreenKey::PayRecovery &key) {
            asked << key;
            return new QWidget;
        });
        RecoveryDashboard *ledger = openLedger(904, QStringLiteral("Kiran"), QStringLiteral("92"));
        QVERIFY(ledger);
        for (int i = 0; i < 5; ++i) {
            click(ledger->findChild<QPushButton *>(QStringLiteral("sectionChip:%1").arg(i)));
            click(ledger->findChild<QWidget *>(QStringLiteral("collectButton")));
            QTRY_COMPARE(asked.size(), i + 1);
            QVERIFY(closeSheet());
        }
        QStringList types;
        for (const ScreenKey::PayRecovery &key : asked) {
            types << key.billTypes;
            QCOMPARE(key.partyId, QStringLiteral("904"));
            QVERIFY(key.bill.empty());
            QVERIFY(!key.refreshPartyPayments);
        }
        QCOMPARE(types, QStringList({"1", "2", "3", "4", "1,3"}));
        ScreenRegistry::remove(QStringLiteral("PayRecovery"));
        DuesScreens::registerDuesScreens();
    }

    // The cards: the pay button by status, settlement and extra data, the totals in their
    // shortest form, the received amount rounded; a card's pay opens the sheet locked.
    void billCards() {
        QList<ScreenKey::PayRecovery> asked;
        ScreenRegistry::add<ScreenKey::PayRecovery>([&asked](const ScreenKey::PayRecovery &key) {
            asked << key;
            return new QWidget;
        });
        RecoveryDashboard *ledger = openLedger(661, QStringLiteral("Meena"), QStringLiteral("93"));
        QVERIFY(ledger);
        SaleRecoveryPage *sales = ledger->billPage(0);
        QTRY_COMPARE(sales->shownBills().size(), 5);
        QTRY_COMPARE(shownCards(sales, QStringLiteral("billCard")).size(), 5);
        const QList<QWidget *> cards = shownCards(sales, QStringLiteral("billCard"));
        QStringList withPay;
        for (QWidget *card : cards) {
            if (card->findChild<QPushButton *>(QStringLiteral("payButton"))) {
                withPay << labelText(card, "billOrderId");
            }
        }
        QCOMPARE(withPay, QStringList({"S-PARTIAL", "S-DUE"}));
        QCOMPARE(labelText(cards[0], "billTotal"), QStringLiteral("Total: \u20B91250.0"));
        QVERIFY(!cards[0]->findChild<QLabel *>(QStringLiteral("billDue")));
        QCOMPARE(labelText(cards[0], "billInvoiceId"), QStringLiteral("Invoice Id: INV101"));
        QCOMPARE(labelText(cards[0], "billDate"), QStringLiteral("31/03/2025 \u2022"));
        QCOMPARE(labelText(cards[0], "billStatus"), QStringLiteral("PAID"));
        QCOMPARE(labelText(cards[1], "billTotal"), QStringLiteral("Total: \u20B999.5"));
        QCOMPARE(labelText(cards[1], "billDue"), QStringLiteral("Due: \u20B950.0"));
        QCOMPARE(labelText(cards[1], "billReceived"), QStringLiteral("Received amount \u20B950"));
        QCOMPARE(labelText(cards[1], "billInvoiceId"), QStringLiteral("Invoice Id: -102"));
        shot(QStringLiteral("ledger_cards"));

        click(cards[1]->findChild<QPushButton *>(QStringLiteral("payButton")));
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(asked[0].billTypes, QStringLiteral("1"));
        QCOMPARE(asked[0].partyId, QStringLiteral("661"));
        QCOMPARE(asked[0].bill.value("id", 0), 66102);
        QVERIFY(!asked[0].refreshPartyPayments);
        QVERIFY(closeSheet());
        ScreenRegistry::remove(QStringLiteral("PayRecovery"));
        DuesScreens::registerDuesScreens();

        click(cards[2]->findChild<QWidget *>(QStringLiteral("viewBill")));
        QTRY_VERIFY(panel()->current() && panel()->current()->name == "BillInvoiceScreen");
    }

    // The list paints the ledger's ground between its cards and under their corners, in
    // both themes after a live switch, the cards made again in the theme.
    void theListsGroundFollowsTheTheme() {
        RecoveryDashboard *ledger = openLedger(661, QStringLiteral("Meena"), QStringLiteral("93"));
        QVERIFY(ledger);
        SaleRecoveryPage *sales = ledger->billPage(0);
        auto *list = sales->findChild<QScrollArea *>(QStringLiteral("billList"));
        QVERIFY(list);
        const bool wasDark = appIsDark;
        const QString accent = appPrimaryColor;
        for (const bool dark : {true, false}) {
            LiveTheme::apply(dark, accent);
            const QColor ground = dark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white);
            QWidget *viewport = list->viewport();
            QTRY_VERIFY(shownCards(sales, QStringLiteral("billCard")).size() > 1 && [&] {
                const QImage shown = viewport->grab().toImage();
                QWidget *card = shownCards(sales, QStringLiteral("billCard")).at(1);
                const int right = card->width() - 1;
                const int bottom = card->height() - 1;
                for (const QPoint at :
                     {QPoint(-4, 8), QPoint(8, -4), QPoint(0, 0), QPoint(right, 0),
                      QPoint(0, bottom), QPoint(right, bottom)}) {
                    if (shown.pixelColor(card->mapTo(viewport, at)).rgb() != ground.rgb()) {
                        return false;
                    }
                }
                return true;
            }());
        }
        LiveTheme::apply(wasDark, accent);
    }

    // A first page too short to fill the view asks for the next at once, until the view is
    // full or the pages end: two of these cards leave room in it, four do not.
    void shortPagesFillTheView() {
        RecoveryDashboard *ledger = openLedger(663, QStringLiteral("Tara"), QStringLiteral("94"));
        QVERIFY(ledger);
        SaleRecoveryPage *sales = ledger->billPage(0);
        QTRY_COMPARE_WITH_TIMEOUT(sales->shownBills().size(), 4, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!loadingMore(sales), 10000);
        QTest::qWait(300);  // no page past a full view is to be asked: a bounded look
        QList<int> pages = pagesAsked(m_token, QStringLiteral("663"), QStringLiteral("1"));
        QVERIFY2(pages.count(2) == 1 && !pages.contains(3),
                 qPrintable(QString::number(pages.size())));
        QCOMPARE(sales->shownBills().size(), 4);
        QVERIFY(closeTop());

        // The only page's two bills leave room, and no page past the last is asked.
        ledger = openLedger(685, QStringLiteral("Neha"), QStringLiteral("97"));
        QVERIFY(ledger);
        sales = ledger->billPage(0);
        QTRY_COMPARE_WITH_TIMEOUT(sales->shownBills().size(), 2, 10000);
        QTest::qWait(300);  // a bounded look, as above
        pages = pagesAsked(m_token, QStringLiteral("685"), QStringLiteral("1"));
        QVERIFY2(!pages.isEmpty() && !pages.contains(2), qPrintable(QString::number(pages.size())));
    }

    // The payment rows as the server sent them, and paging that stops at an empty page.
    void paymentHistory() {
        RecoveryDashboard *ledger = openLedger(662, QStringLiteral("Om"), QStringLiteral("95"));
        QVERIFY(ledger);
        click(ledger->findChild<QPushButton *>(QStringLiteral("sectionChip:4")));
        RecoveryPaymentHistory *history = ledger->paymentHistory();
        QTRY_COMPARE(history->shownPayments().size(), 3);
        QTRY_COMPARE(shownCards(history, QStringLiteral("paymentRow")).size(), 3);
        const QList<QWidget *> rows = shownCards(history, QStringLiteral("paymentRow"));
        QCOMPARE(labelText(rows[0], "paymentTitle"), QStringLiteral("Cash Received"));
        QCOMPARE(labelText(rows[0], "paymentAmount"), QStringLiteral("+\u20B9250.00"));
        QVERIFY(rows[0]
                    ->findChild<QLabel *>(QStringLiteral("paymentAmount"))
                    ->styleSheet()
                    .contains(QStringLiteral("#16A34A")));
        QCOMPARE(labelText(rows[0], "paymentDate"), QStringLiteral("31/03/2025"));
        QCOMPARE(labelText(rows[0], "paymentOrderId"), QStringLiteral("S-100"));
        QCOMPARE(labelText(rows[0], "paymentRemark"), QStringLiteral("Remark : Festival advance"));
        QVERIFY(!rows[0]->findChild<QLabel *>(QStringLiteral("paymentUtr")));
        QCOMPARE(labelText(rows[1], "paymentTitle"), QStringLiteral("UPI Paid"));
        QCOMPARE(labelText(rows[1], "paymentAmount"), QStringLiteral("-\u20B9500.00"));
        QCOMPARE(labelText(rows[1], "paymentDate"), QStringLiteral("31-03-2025"));
        // A UTR without a remark is not shown.
        QVERIFY(!rows[1]->findChild<QLabel *>(QStringLiteral("paymentUtr")));
        QVERIFY(!rows[1]->findChild<QLabel *>(QStringLiteral("paymentRemark")));
        QCOMPARE(labelText(rows[2], "paymentTitle"), QStringLiteral(" Received"));
        QCOMPARE(labelText(rows[2], "paymentUtr"), QStringLiteral("UTR : UTR112233"));
        shot(QStringLiteral("ledger_payment_rows"));
        QVERIFY(closeTop());

        // Party 311's three pages of five, then an empty one, and nothing after it.
        ledger = openLedger(311, QStringLiteral("Ravi Traders"), QStringLiteral("9876543210"));
        QVERIFY(ledger);
        click(ledger->findChild<QPushButton *>(QStringLiteral("sectionChip:4")));
        history = ledger->paymentHistory();
        QTRY_VERIFY(history->shownPayments().size() >= 5);
        // Each page comes only when the wheel brings the list near its end again.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         wheelDown(history->list(), 20);
                         return history->shownPayments().size() == 15 &&
                                paymentPagesAsked(m_token, QStringLiteral("311")).contains(4);
                     },
                     15000),
                 qPrintable(QStringLiteral("%1 shown, pages %2")
                                .arg(history->shownPayments().size())
                                .arg(paymentPagesAsked(m_token, QStringLiteral("311")).size())));
        wheelDown(history->list(), 20);
        QTest::qWait(300);  // no page past the last is to be asked: a bounded look
        QVERIFY(!paymentPagesAsked(m_token, QStringLiteral("311")).contains(5));
    }

    // The list asks for pages while its end is within 200 px of the view, without waiting
    // for a scroll: none comes when rows are replaced while the list sits at its end, and
    // such a list stalled. A failed page is not asked again unasked; the thumb brought
    // back to the end asks for it.
    void pagesComeWhileTheListEndsInView() {
        RecoveryDashboard *ledger =
            openLedger(312, QStringLiteral("Long History"), QStringLiteral("9000000312"));
        QVERIFY(ledger);
        click(ledger->findChild<QPushButton *>(QStringLiteral("sectionChip:4")));
        RecoveryPaymentHistory *history = ledger->paymentHistory();
        QScrollBar *bar = history->list()->verticalScrollBar();
        // Pages come until the end lies more than 200 px below the view; then the list
        // rests: no page on its way, every page asked for shown.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<int> asked = paymentPagesAsked(m_token, QStringLiteral("312"));
                return history->shownPayments().size() >= 10 && bar->maximum() > 200 &&
                       bar->maximum() > bar->value() + 200 && !loadingMore(history) &&
                       !asked.isEmpty() && asked.last() * 5 == history->shownPayments().size();
            }(),
            15000);
        const qsizetype shown = history->shownPayments().size();
        QVERIFY2(shown < 60, qPrintable(QString::number(shown)));
        QVERIFY(bar->maximum() > bar->value() + 200);

        billstest::reset(m_token);
        QVERIFY(billstest::script(m_token, QStringLiteral("payment/list"),
                                  {.body = {{"status", false}, {"message", "Server busy"}}}));
        bar->setValue(bar->maximum());  // the thumb dragged to the end
        const QList<int> failed{int(shown / 5) + 1};
        QTRY_COMPARE(paymentPagesAsked(m_token, QStringLiteral("312")), failed);
        QTest::qWait(400);  // the failed page is not to be asked again: a bounded look
        QCOMPARE(paymentPagesAsked(m_token, QStringLiteral("312")), failed);
        QCOMPARE(history->shownPayments().size(), shown);

        bar->setValue(0);
        bar->setValue(bar->maximum());
        QTRY_VERIFY(history->shownPayments().size() > shown);
    }
};

QTEST_MAIN(RecoveryDashboardTest)
#include "test_recovery_dashboard.moc"
