/*
 * Checks how the provider keeps a business's payment accounts: loading them, adding and editing a
 * bank account, and choosing the default one, against a scripted test server. Each test starts
 * with a new provider for business 701, and a script set before a call replaces the server's usual
 * reply on that route. The tests then compare the result given to the completion, the loading and
 * busy flags, the messages a recorder caught and the requests the server logged. An accepted
 * change is followed by a reload of the bank list, so the number of list requests tells whether
 * one took place.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "shared/CommonTestSupport.h"
#include "state/CommonProvider.h"

using namespace commontest;

namespace {

// The same id as a number and as text: the provider gets the number, while the server keeps this
// test's scripts and request logs under the text, so the two must agree.
constexpr qint64 kBusiness = 701;
const QString kScope = QStringLiteral("701");
const QString kList = QStringLiteral("payment/bank/list");
const QString kUpsert = QStringLiteral("payment/bank/upsert");
const QString kSetDefault = QStringLiteral("payment/bank/set-default");

// An account without an id shows as -1, so it makes a compare fail instead of dropping out of the
// list.
QList<qint64> idsOf(const QList<PaymentMethodResult> &accounts) {
    QList<qint64> ids;
    for (const PaymentMethodResult &account : accounts) {
        ids << account.id.value_or(-1);
    }
    return ids;
}

// The UPI id and the provider name are not set. Tests of the request body rely on this: an add
// then leaves their keys out, while an edit sends them empty.
BankAccountForm canaraForm() {
    return {.accountHolder = QStringLiteral("Asha Traders"),
            .accountNo = QStringLiteral("99887766"),
            .accountType = QStringLiteral("savings"),
            .bankName = QStringLiteral("Canara Bank"),
            .branch = QStringLiteral("Station Road"),
            .ifsc = QStringLiteral("CNRB0000456")};
}

}  // namespace

// The tests start a call with an Outcome's completion, wait for it, and then read value and calls.
// Flags that are up only during a request are checked between the call and the wait.
class CommonAccountsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CommonProvider> m_provider;
    std::unique_ptr<ScreenRecorder> m_screens;
    QObject m_screen;

    // False when no reply came as well as when the load was refused. After true, bank account 41
    // is held and the log has one list request, which later counts include.
    bool loadBankList() {
        Outcome<bool> loaded;
        m_provider->getpayment_methods(&m_screen, loaded.completion());
        return loaded.wait() && loaded.value == true;
    }

    // A refusal and a missing answer both give no account. The finished flag tells them apart: it
    // is true only if the completion ran exactly once.
    std::optional<PaymentMethodResult> add(const BankAccountForm &form, bool *finished) {
        Outcome<std::optional<PaymentMethodResult>> saved;
        m_provider->addBankAccount(form, &m_screen, saved.completion());
        *finished = saved.wait() && saved.calls == 1;
        // The value is an optional within an optional; both empty cases become nullopt here.
        return saved.value.value_or(std::nullopt);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
    }

    // A new provider holds no accounts, and the reset makes request counts start at zero. The
    // recorder is attached after the provider is built and taken down before it in cleanup.
    void init() {
        reset(kScope);
        m_provider = std::make_unique<CommonProvider>();
        m_provider->setCurrentBusinessIdSource([] { return std::optional<qint64>(kBusiness); });
        m_screens = std::make_unique<ScreenRecorder>();
        m_screens->attach(*m_provider);
    }

    void cleanup() {
        m_screens.reset();
        m_provider.reset();
    }

    void theAccountListLoadsAndSortsByKind() {
        QVERIFY(m_provider->accountsByMethod(PaymentMethodResult::kUpi).isEmpty());
        // The payment flag is up before anything was loaded, so an empty list can be told from one
        // not loaded yet. The flag of the method list goes up only with a request.
        QVERIFY(m_provider->isPaymentLoading());
        QVERIFY(!m_provider->isMethodListLoading());

        Outcome<bool> loaded;
        m_provider->getpayment_method_list(nullptr, loaded.completion());
        QVERIFY(m_provider->isMethodListLoading());
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.value, true);
        QVERIFY(!m_provider->isMethodListLoading());
        QVERIFY(!m_provider->isPaymentLoading());
        QCOMPARE(idsOf(m_provider->paymentMethods()), QList<qint64>({11, 21, 22, 31, 41}));
        // The second UPI id has only its type, in lower case.
        QCOMPARE(idsOf(m_provider->accountsByMethod(PaymentMethodResult::kUpi)),
                 QList<qint64>({21, 22}));
        QCOMPARE(m_provider->paymentMethodModel()->total, 5);

        const ordered_json requests = seen(kScope, QStringLiteral("payment/methods/list"));
        QCOMPARE(requests.size(), 1u);
        // The key is spelled bussiness_id in the query and in the bodies checked below, and the id
        // goes as text.
        QCOMPARE(dump(requests[0]["query"]), dump((ordered_json{{"bussiness_id", "701"}})));
        QVERIFY(m_screens->snacks().isEmpty());
    }

    void aRefusedAccountListKeepsTheOldOneSilently() {
        Outcome<bool> loaded;
        m_provider->getpayment_method_list(nullptr, loaded.completion());
        QVERIFY(loaded.wait());
        // Scripted after a good load, so there are five accounts to lose. The refusal gives false
        // and shows no message, while a refused bank list does show one.
        QVERIFY(script(kScope, QStringLiteral("payment/methods/list"),
                       QStringLiteral("common/bank_list_refused.json")));
        Outcome<bool> again;
        m_provider->getpayment_method_list(nullptr, again.completion());
        QVERIFY(again.wait());
        QCOMPARE(again.value, false);
        QCOMPARE(m_provider->paymentMethods().size(), 5);
        QVERIFY(m_screens->snacks().isEmpty());
    }

    // The status alone does not decide, as a 200 can carry a refusal. The server's message is
    // shown if it sent one, otherwise a general text; a 401 and an empty reply give false without
    // a message.
    void bankListOutcomes_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("snacks");
        QTest::newRow("refused") << "common/bank_list_refused.json" << 200 << "json"
                                 << QStringList{"No bank accounts for this business"};
        QTest::newRow("refused without message") << "common/refused_silent.json" << 200 << "json"
                                                 << QStringList{"Failed to load accounts"};
        QTest::newRow("server error page") << "common/server_error.html" << 500 << "text"
                                           << QStringList{"Failed to load accounts"};
        QTest::newRow("signed out") << "common/refused.json" << 401 << "json" << QStringList{};
        QTest::newRow("empty reply") << "" << 200 << "empty" << QStringList{};
    }

    void bankListOutcomes() {
        QFETCH(QString, fixture);
        QFETCH(int, status);
        QFETCH(QString, kind);
        QFETCH(QStringList, snacks);
        // A good load comes first, so that the failed one has something to lose: account 41 must
        // still be held afterwards.
        QVERIFY(loadBankList());
        QVERIFY(script(kScope, kList, fixture, status, kind));
        Outcome<bool> loaded;
        m_provider->getpayment_methods(&m_screen, loaded.completion());
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.value, false);
        QCOMPARE(idsOf(m_provider->bankAccounts()), QList<qint64>({41}));
        QVERIFY(!m_provider->isPaymentLoading());
        QCOMPARE(m_screens->snacks(), snacks);
        for (const auto &shown : m_screens->shown()) {
            QCOMPARE(shown.context, &m_screen);
        }
    }

    void anAddedAccountReloadsTheList() {
        QVERIFY(loadBankList());
        // Scripted after the first load, so account 42 can only come from the reload, which makes
        // two list requests in all.
        QVERIFY(script(kScope, kList, QStringLiteral("common/bank_list_added.json")));

        QSignalSpy changes(m_provider.get(), &CommonProvider::changed);
        Outcome<std::optional<PaymentMethodResult>> saved;
        m_provider->addBankAccount(canaraForm(), &m_screen, saved.completion());
        // The flag is up as soon as the call returns, before the wait lets the reply in.
        QVERIFY(m_provider->isAccountSaving());
        QVERIFY(saved.wait());
        QCOMPARE(saved.calls, 1);
        QVERIFY(saved.value->has_value());
        QCOMPARE((*saved.value)->id, 42);
        QVERIFY(!m_provider->isAccountSaving());
        // The list was reloaded before the result came back.
        QCOMPARE(idsOf(m_provider->bankAccounts()), QList<qint64>({41, 42}));
        QCOMPARE(seen(kScope, kList).size(), 2u);
        QCOMPARE(m_screens->snacks(), QStringList({"Bank account saved"}));

        // The body is compared as raw text below, so the order and types of its keys count too:
        // the business id is text, payment_method_id a number.
        const ordered_json requests = seen(kScope, kUpsert);
        QCOMPARE(requests.size(), 1u);
        QCOMPARE(text(requests[0]["method"]), QStringLiteral("POST"));
        // No UPI keys for empty UPI fields; a savings account is "1".
        QCOMPARE(text(requests[0]["raw"]),
                 QStringLiteral("{\"bussiness_id\":\"701\",\"payment_method_id\":4,"
                                "\"name\":\"Canara Bank\",\"bank_name\":\"Canara Bank\","
                                "\"account_holder\":\"Asha Traders\",\"account_no\":\"99887766\","
                                "\"ifsc\":\"CNRB0000456\",\"branch\":\"Station Road\","
                                "\"account_type\":\"1\"}"));
    }

    void anAddWithUpiSendsItsKeys() {
        BankAccountForm form = canaraForm();
        form.accountType = QStringLiteral("current");
        form.upiId = QStringLiteral("asha@okcanara");
        form.providerName = QStringLiteral("PhonePe");
        bool finished = false;
        QVERIFY(add(form, &finished));
        QVERIFY(finished);
        const ordered_json body = seen(kScope, kUpsert)[0]["body"];
        QCOMPARE(dump(body["account_type"]), dump(ordered_json("2")));
        QCOMPARE(dump(body["upi_id"]), dump(ordered_json("asha@okcanara")));
        QCOMPARE(dump(body["provider_name"]), dump(ordered_json("PhonePe")));
        // The nine keys of an add without UPI, plus upi_id and provider_name, make 11.
        QCOMPARE(body.size(), 11u);
    }

    void anAcceptedAddWithoutDataStillCountsAsSaved() {
        QVERIFY(script(kScope, kUpsert, QStringLiteral("common/bank_upsert_no_data.json")));
        bool finished = false;
        const std::optional<PaymentMethodResult> saved = add(canaraForm(), &finished);
        QVERIFY(finished);
        QVERIFY(saved.has_value());
        // Without data in the reply the result is an account with nothing filled in. It must not
        // be nullopt, which is what a refused add gives. The one list request is the reload, as no
        // list was loaded before.
        QCOMPARE(dump(saved->toJson()), dump(PaymentMethodResult{}.toJson()));
        QCOMPARE(seen(kScope, kList).size(), 1u);
        QCOMPARE(m_screens->snacks(), QStringList({"Account added successfully"}));
    }

    void aRefusedAddGivesNothingAndNoReload_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("snack");
        QTest::newRow("refused") << "common/refused.json" << 200 << "json"
                                 << "Not allowed for this business";
        QTest::newRow("unprocessable") << "common/refused_silent.json" << 422 << "json"
                                       << "Failed to add account";
    }

    // No list is loaded beforehand, so an empty list log proves that a refused add does not
    // reload. The saving flag must come down on this path as well.
    void aRefusedAddGivesNothingAndNoReload() {
        QFETCH(QString, fixture);
        QFETCH(int, status);
        QFETCH(QString, kind);
        QFETCH(QString, snack);
        QVERIFY(script(kScope, kUpsert, fixture, status, kind));
        bool finished = false;
        QVERIFY(!add(canaraForm(), &finished).has_value());
        QVERIFY(finished);
        QVERIFY(!m_provider->isAccountSaving());
        QVERIFY(seen(kScope, kList).empty());
        QCOMPARE(m_screens->snacks(), QStringList({snack}));
    }

    // A 401 says nothing of whether the account was saved: the accounts are read before
    // anything else is said, and the next Save sends it once.
    void aSignedOutAddIsReadBackFirst() {
        // The last argument limits the 401 to one request, so the second add below meets the
        // server's usual reply.
        QVERIFY(script(kScope, kUpsert, QStringLiteral("common/refused.json"), 401, "json", 1));
        bool finished = false;
        QVERIFY(!add(canaraForm(), &finished).has_value());
        QVERIFY(finished);
        QVERIFY(!m_provider->isAccountSaving());
        QCOMPARE(seen(kScope, kList).size(), 1u);
        // The list read back has no such account, so the user is told to save again. The two
        // upserts counted at the end are the one answered with 401 and the second add; the
        // provider sends none by itself.
        QCOMPARE(m_screens->snacks(),
                 QStringList({"No answer from the server: checking whether the account was "
                              "saved...",
                              "The account was not saved. Press Save to send it again."}));
        QVERIFY(add(canaraForm(), &finished).has_value());
        QCOMPARE(seen(kScope, kUpsert).size(), 2u);
    }

    void anEditSendsItsIdsAndEveryUpiKey() {
        QVERIFY(loadBankList());
        // This account supplies the id 41 and the group_id 7 seen in the body; the form sets
        // neither.
        const PaymentMethodResult account = m_provider->bankAccounts().first();
        BankAccountForm form = canaraForm();
        form.accountType = QStringLiteral("current");
        Outcome<std::optional<PaymentMethodResult>> saved;
        m_provider->updateBankAccount(form, account, &m_screen, saved.completion());
        QVERIFY(saved.wait());
        QVERIFY(saved.value->has_value());
        // Unlike an add, an edit sends both UPI keys when the fields are empty, so the server gets
        // them as empty strings.
        QCOMPARE(text(seen(kScope, kUpsert)[0]["raw"]),
                 QStringLiteral("{\"bussiness_id\":\"701\",\"id\":41,\"group_id\":7,"
                                "\"payment_method_id\":4,"
                                "\"name\":\"Canara Bank\",\"bank_name\":\"Canara Bank\","
                                "\"account_holder\":\"Asha Traders\",\"account_no\":\"99887766\","
                                "\"ifsc\":\"CNRB0000456\",\"branch\":\"Station Road\","
                                "\"account_type\":\"2\",\"upi_id\":\"\",\"provider_name\":\"\"}"));
        QCOMPARE(seen(kScope, kList).size(), 2u);
    }

    // An edit the server accepts without a message of its own says it was updated.
    void anEditWithoutMessageSaysUpdated() {
        QVERIFY(loadBankList());
        QVERIFY(script(kScope, kUpsert, QStringLiteral("common/bank_upsert_no_data.json")));
        Outcome<std::optional<PaymentMethodResult>> saved;
        // For the same reply an add shows "Account added successfully", so the text depends on
        // which of the two calls was made.
        m_provider->updateBankAccount(canaraForm(), m_provider->bankAccounts().first(), &m_screen,
                                      saved.completion());
        QVERIFY(saved.wait());
        QVERIFY(saved.value->has_value());
        QCOMPARE(m_screens->snacks(), QStringList({"Account updated successfully"}));
    }

    void theDefaultAccountIsBusyUntilTheListReloaded() {
        QVERIFY(loadBankList());
        const PaymentMethodResult account = m_provider->bankAccounts().first();
        QVERIFY(!m_provider->isPaymentBusy(std::optional<QString>()));

        // Busy is seen by every notification up to the reload's last one.
        QList<bool> busyAtChange;
        // Records the flag at each notification. Four come: three with account 41 busy and the
        // last without, so whoever redraws on the last one finds the account free again.
        connect(m_provider.get(), &CommonProvider::changed, this,
                [&] { busyAtChange << m_provider->isPaymentBusy(std::optional<QString>("41")); });
        Outcome<bool> result;
        m_provider->setPaymentAccountDefault(account, &m_screen, result.completion());
        // Busy is kept per account: 41 is busy while 21 is not.
        QVERIFY(m_provider->isPaymentBusy(account.id));
        QVERIFY(!m_provider->isPaymentBusy(std::optional<QString>("21")));
        QVERIFY(result.wait());
        QCOMPARE(result.calls, 1);
        QCOMPARE(result.value, true);
        QVERIFY(!m_provider->isPaymentBusy(account.id));
        QVERIFY(m_provider->busyAccountIds().isEmpty());
        QCOMPARE(busyAtChange, QList<bool>({true, true, true, false}));
        QCOMPARE(seen(kScope, kList).size(), 2u);
        QCOMPARE(m_screens->snacks(), QStringList({"Default account changed"}));

        const ordered_json requests = seen(kScope, kSetDefault);
        QCOMPARE(requests.size(), 1u);
        QCOMPARE(text(requests[0]["method"]), QStringLiteral("PUT"));
        QCOMPARE(text(requests[0]["raw"]),
                 QStringLiteral("{\"id\":41,\"bussiness_id\":\"701\",\"payment_method_id\":4}"));
    }

    void setDefaultOutcomes_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("snack");
        QTest::newRow("accepted by status") << "common/bank_set_default_plain.json" << 200 << "json"
                                            << true << "Default account updated";
        QTest::newRow("refused") << "common/refused.json" << 200 << "json" << false
                                 << "Not allowed for this business";
        QTest::newRow("refused without message") << "common/refused_silent.json" << 200 << "json"
                                                 << false << "Failed to set default account";
        // A 401 does give a message here, while the bank list passes over it silently.
        QTest::newRow("signed out")
            << "common/refused.json" << 401 << "json" << false << "Failed to set default account";
    }

    void setDefaultOutcomes() {
        QFETCH(QString, fixture);
        QFETCH(int, status);
        QFETCH(QString, kind);
        QFETCH(bool, ok);
        QFETCH(QString, snack);
        QVERIFY(script(kScope, kSetDefault, fixture, status, kind));
        // Built by hand with the two ids the request carries, and with no list loaded. The one
        // list request after a success is therefore the reload, and a failure leaves that log
        // empty.
        const PaymentMethodResult account{.id = 41, .payment_method_id = 4};
        Outcome<bool> result;
        m_provider->setPaymentAccountDefault(account, &m_screen, result.completion());
        QVERIFY(result.wait());
        QCOMPARE(result.value, ok);
        QVERIFY(m_provider->busyAccountIds().isEmpty());
        QCOMPARE(m_screens->snacks(), QStringList({snack}));
        QCOMPARE(seen(kScope, kList).size(), ok ? 1u : 0u);
    }

    void anAccountWithoutIdIsRefusedWithoutARequest() {
        QSignalSpy changes(m_provider.get(), &CommonProvider::changed);
        Outcome<bool> result;
        m_provider->setPaymentAccountDefault(PaymentMethodResult{}, &m_screen, result.completion());
        // The refusal is not given inside the call: calls is still 0 here and the completion runs
        // during the wait. A caller thus gets its answer after the call returns, as it does when a
        // request is made.
        QCOMPARE(result.calls, 0);
        QVERIFY(result.wait());
        QCOMPARE(result.value, false);
        QCOMPARE(changes.count(), 0);
        QVERIFY(seen(kScope, kSetDefault).empty());
        QVERIFY(m_screens->snacks().isEmpty());
    }
};

QTEST_GUILESS_MAIN(CommonAccountsTest)
#include "test_common_accounts.moc"
