/*
 * Runs an AddBusinesProvider and a RestaurantProvider against scripted server replies and checks
 * what remains of business 7342 once it is left. init() builds both providers, links them and
 * selects that business before a test starts. leave() then either selects a second business or
 * resets the business list, and held() turns the remaining state into a list of words that must
 * end up empty. The tests with late replies script a delay, send the request, leave while it is
 * pending and then wait for the completion, so that order of calls has to stay.
 */
#include <QTemporaryDir>
#include <QTest>

#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketManager.h"
#include "shared/BillCartTestSupport.h"
#include "shared/BillsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/LabelPrinterProvider.h"
#include "state/restaurant/RestaurantProvider.h"

using business::InvoiceAddRequest;
using commontest::Outcome;
using nlohmann::ordered_json;

namespace {

// The preferences, the socket and the support calls share this token. Replies are scripted under
// it and recorded requests are read back under it, so a different token in one place would
// separate the two.
const QString kToken = QStringLiteral("business-scope-test");
constexpr int kLate = 600;  // ms a scripted reply waits: long enough to leave first

// The two ids differ on purpose: with shop(7301, 7342) the list requests carry 7342, while the
// save request further down carries 7301. Mixing them up would show as a wrong id.
MybusinessDatum shop(qint64 id, qint64 businessId) {
    MybusinessDatum business;
    business.id = id;
    business.business_id = businessId;
    business.status = 1;
    return business;
}

}  // namespace

// A business switch and a session end are one reset: what the business held goes, and a
// reply to a request made before it changes nothing and opens nothing.
class BusinessScopeTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Keeps a raw pointer to m_restaurant, set in init(). Members are destroyed in reverse order,
    // which would take the restaurant first, so cleanup() resets this one explicitly before it.
    std::unique_ptr<AddBusinesProvider> m_provider;
    std::unique_ptr<RestaurantProvider> m_restaurant;
    // Bill ids handed to the openAfterSave callback. An empty list means no saved bill was opened
    // since init().
    QStringList m_opened;

    // Blocks until the provider calls the completion, so the switch has been reported as finished
    // when this returns true.
    bool select(const MybusinessDatum &business) {
        commontest::Done selected;
        m_provider->setSelectedBusiness(business, selected.completion());
        return selected.wait();
    }

    // The business left: another one made current, or the session ended.
    void leave(bool signOut) {
        if (signOut) {
            m_provider->resetBusinessList();
        } else {
            // Both ids differ from the 7301 and 7342 that init() selects. A failing QVERIFY here
            // marks the test failed but returns from leave() alone; the calling test continues.
            QVERIFY(select(shop(7302, 7357)));
        }
    }

    // What the business state, the restaurant state and the label settings still hold of a
    // business, one word each.
    QStringList held() const {
        // The words are added in a fixed order, and the tests compare the whole list, so a new
        // check must be put at the same position in the expected list.
        QStringList kinds;
        const auto add = [&kinds](bool holds, const char *kind) {
            if (holds) {
                kinds << QString::fromLatin1(kind);
            }
        };
        add(!m_provider->billList().isEmpty(), "bills");
        add(!m_provider->stockList().isEmpty() || !m_provider->displayedStockList().isEmpty(),
            "stock");
        // A subtotal that stays non-zero after the rows are gone still counts as a cart.
        add(!m_provider->billItems().isEmpty() || !m_provider->subtotal().isZero(), "cart");
        add(m_provider->posDashboard().has_value(), "dashboard");
        add(!m_provider->partyList().isEmpty(), "parties");
        add(!m_provider->duePartyList().isEmpty(), "dues");
        add(m_provider->saleReport().has_value(), "sale report");
        add(m_provider->invoiceSetting().has_value(), "invoice settings");
        add(!m_restaurant->tables().isEmpty(), "floor");
        add(!appContainer().read(labelPrinterProvider)->settings().isEmpty(), "label settings");
        add(m_provider->isSavingBill(), "saving");
        return kinds;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Points the preferences at a file in the temporary directory, so the token set next is
        // not written to a real settings file.
        PrefStore::init(m_dir.filePath("preferences.json"));
        PrefUtils::setToken(kToken);
        SocketManager::instance().setAuthToken(kToken);
    }

    void init() {
        // The resets run before a provider exists and before a business is selected, so requests
        // caused by the selection itself come after them.
        businesstest::reset(kToken);
        billstest::reset(kToken);
        cataloguetest::reset(kToken);
        carttest::resetSaves(kToken);
        m_opened.clear();
        m_provider = std::make_unique<AddBusinesProvider>();
        m_restaurant = std::make_unique<RestaurantProvider>();
        m_provider->setRestaurantProvider(m_restaurant.get());
        business::BillSaveScreens screens;
        // Takes the place of a real screen: it records the bill id and opens nothing. It captures
        // this, so the provider holding it must not outlive the test object.
        screens.openAfterSave = [this](QObject *, qint64, const business::SavedBillView &view) {
            m_opened << view.billId;
        };
        m_provider->setBillSaveScreens(std::move(screens));
        // A failed check in init() makes Qt Test skip the test function, so no test body runs
        // without business 7342 selected.
        QVERIFY(select(shop(7301, 7342)));
    }

    void cleanup() {
        m_provider.reset();
        m_restaurant.reset();
    }

    // Everything of the business is loaded, then left: nothing of it stays.
    void leavingEmptiesEveryBusinessState_data() {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("another business made current") << false;
        QTest::newRow("the session ended") << true;
    }

    void leavingEmptiesEveryBusinessState() {
        QFETCH(bool, signOut);
        QVERIFY(carttest::loadCart(*m_provider, kToken));
        // Typing a quantity and recalculating gives the cart something to lose; otherwise "cart"
        // could be missing from the first held() comparison.
        carttest::cartRow(*m_provider, 101)->qtyController = QStringLiteral("2");
        m_provider->calulate_item_subtotal();
        // Each Outcome is allocated separately, so it stays at its address when the vector grows
        // while its completion is already in use by a running request.
        std::vector<std::unique_ptr<Outcome<bool>>> loads;
        const auto started = [&loads] {
            loads.push_back(std::make_unique<Outcome<bool>>());
            return loads.back()->completion();
        };
        m_provider->refreshInvoiceList(QStringLiteral("7342"), nullptr, started());
        m_provider->getposdashboard(QStringLiteral("7342"), nullptr, started());
        m_provider->getparty_list(nullptr, QStringLiteral("7342"), started());
        m_provider->getduepartylist(QStringLiteral("7342"), nullptr, started());
        m_provider->GetSaleReport(ordered_json::object(), nullptr, started());
        m_provider->getinvoiceSettings(QStringLiteral("7342"), nullptr, QStringLiteral("1"),
                                       started());
        m_restaurant->RestroTableList(QStringLiteral("7342"), nullptr, false, started());
        appContainer().read(labelPrinterProvider)->getList(7342, false, nullptr, started());
        for (const auto &load : loads) {
            QVERIFY(load->wait());
            QCOMPARE(load->value, true);
        }
        // Proves that the state was filled before the business is left; without it the empty list
        // at the end could pass on loads that stored nothing. "saving" is absent because no bill
        // is being saved.
        QCOMPARE(held(),
                 (QStringList{"bills", "stock", "cart", "dashboard", "parties", "dues",
                              "sale report", "invoice settings", "floor", "label settings"}));
        leave(signOut);
        QCOMPARE(held(), QStringList());
    }

    // One request of each kind is answered only after the business was left.
    void aLateReplyChangesNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("signOut");
        // Six kinds with two ways of leaving give twelve rows.
        for (const char *kind : {"bills", "stock", "dashboard", "parties", "dues", "floor"}) {
            QTest::addRow("%s, switched", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, signed out", kind) << QString::fromLatin1(kind) << true;
        }
    }

    // The reply is scripted before the request is sent, since the delay has to be in place when
    // the server answers. The request is then still open for about 600 ms, during which leave()
    // runs.
    void aLateReplyChangesNothing() {
        QFETCH(QString, kind);
        QFETCH(bool, signOut);
        Outcome<bool> late;
        if (kind == QLatin1String("bills")) {
            QVERIFY(billstest::script(kToken, QStringLiteral("bills"), {.delayMs = kLate}));
            m_provider->refreshInvoiceList(QStringLiteral("7342"), nullptr, late.completion());
        } else if (kind == QLatin1String("stock")) {
            QVERIFY(cataloguetest::scriptBody(
                kToken, QStringLiteral("stock_list"),
                cataloguetest::stockPage(cataloguetest::stockRows(1, 5)), kLate));
            m_provider->getStock_list(false, QStringLiteral("1"), QStringLiteral("7342"), nullptr,
                                      late.completion());
        } else if (kind == QLatin1String("dashboard")) {
            QVERIFY(businesstest::script(kToken, QStringLiteral("billing_analytics"),
                                         {.fixture = {}, .delayMs = kLate}));
            m_provider->getposdashboard(QStringLiteral("7342"), nullptr, late.completion());
        } else if (kind == QLatin1String("parties")) {
            QVERIFY(billstest::script(kToken, QStringLiteral("party/list"), {.delayMs = kLate}));
            m_provider->getparty_list(nullptr, QStringLiteral("7342"), late.completion());
        } else if (kind == QLatin1String("dues")) {
            QVERIFY(businesstest::script(kToken, QStringLiteral("due-list"),
                                         {.fixture = {}, .delayMs = kLate}));
            m_provider->getduepartylist(QStringLiteral("7342"), nullptr, late.completion());
        } else {
            // Handles "floor", but also takes any kind without a branch of its own. A kind added
            // to the data table needs a branch, or it would silently test the floor again.
            QVERIFY(commontest::scriptFor("restaurant", kToken, QStringLiteral("tablelist"),
                                          {.delayMs = kLate}));
            m_restaurant->RestroTableList(QStringLiteral("7342"), nullptr, true, late.completion());
        }
        leave(signOut);
        QVERIFY(late.wait());  // the reply came and was handled
        // The completion is still called, with false, so a caller waiting on it is released even
        // though the reply was dropped.
        QCOMPARE(late.value, false);
        QCOMPARE(held(), QStringList());
        QVERIFY(!m_provider->billListLoading() && !m_provider->stockListLoading() &&
                !m_provider->posDashboardLoading() && !m_provider->partyListLoading() &&
                !m_provider->duePartyListLoading());
    }

    // A save answered after its business or session was left moves no stock, reloads
    // nothing, tells no device and opens nothing; the next save may start meanwhile.
    void aSaveAnsweredLateIsOnlyWrittenDown_data() {
        QTest::addColumn<bool>("signOut");
        QTest::newRow("another business made current") << false;
        QTest::newRow("the session ended") << true;
    }

    void aSaveAnsweredLateIsOnlyWrittenDown() {
        QFETCH(bool, signOut);
        QVERIFY(carttest::loadCart(*m_provider, kToken));
        carttest::cartRow(*m_provider, 101)->qtyController = QStringLiteral("2");
        const ordered_json scripted = commontest::call(
            HttpMethod::post, QStringLiteral("test/billsave/script"),
            {{"token", kToken.toStdString()}, {"route", "save"}, {"delay", kLate}});
        QVERIFY(scripted.value("status", false));
        // Baselines, because loading the cart or selecting the business may already have caused
        // such requests and notices. What matters is that the counts do not grow after the save.
        const std::size_t duesAsked = commontest::seenFor("business", kToken, "due-list").size();
        const std::size_t noticesBefore = carttest::noticesOf(QStringLiteral("7342")).size();

        InvoiceAddRequest request;
        request.billType = QStringLiteral("1");
        request.businessId = QStringLiteral("7301");
        request.party_id = QStringLiteral("0");
        request.payment_mode = QStringLiteral("1");
        // Declared before the wait and destroyed at the end of the test, so the pointer in the
        // request stays valid until the late reply has been handled.
        QObject panels;
        request.panelNavProvider = &panels;
        Outcome<bool> saved;
        m_provider->InvoiceAdd(request, nullptr, saved.completion());
        // The flag is up as soon as InvoiceAdd() returns, before any reply. leave() must lower it
        // at once, without waiting out the 600 ms.
        QVERIFY(m_provider->isSavingBill());
        leave(signOut);
        QVERIFY(!m_provider->isSavingBill());

        // Must be registered before the wait that triggers the warning. Qt Test also fails the
        // test if the message never arrives, so this checks that the late save is logged with its
        // bill id.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("answered after it was left: saved as 90001"));
        QVERIFY(saved.wait());
        QCOMPARE(saved.value, false);
        QCOMPARE(carttest::savesSeen(kToken).size(), 1u);  // the server did take it
        QCOMPARE(held(), QStringList());
        QCOMPARE(m_opened, QStringList());
        QVERIFY(billstest::seen(kToken, QStringLiteral("bills")).empty());
        QCOMPARE(commontest::seenFor("business", kToken, "due-list").size(), duesAsked);
        QTest::qWait(200);  // a notice would have been relayed by now: a bounded look
        QCOMPARE(carttest::noticesOf(QStringLiteral("7342")).size(), noticesBefore);
    }
};

QTEST_GUILESS_MAIN(BusinessScopeTest)
#include "test_business_scope.moc"
