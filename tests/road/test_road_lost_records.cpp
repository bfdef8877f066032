/*
 * Drives saves through the app's state objects against a test server that spoils a chosen reply,
 * then compares three views of the result: what the save reported, what the server holds and what
 * the state shows. Each kind of record is a set of callbacks in one table, built after sign-in
 * because it needs the running app, and a data-driven test runs every kind against every fault.
 * Within a row the order matters: prepare the record, reset the faults, ask for the new fault,
 * save, then check. A last test covers a party save whose follow-up read fails as well.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <optional>

#include "core/container/ProviderContainer.h"
#include "expenses/rules/ExpensesProvider.h"
#include "road/support/RoadSupport.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/LabelPrinterProvider.h"

using namespace road;

// The records a shop keeps (an expense category, a party, a payment account, a label setting,
// the business itself), saved through their state objects while the Wi-Fi loses, delays or
// cuts the reply of the write, or the server refuses it before taking it: the save and the
// retry a user would make leave exactly one applied write, and the state holds what the
// server holds.
class RoadLostRecords : public QObject {
    Q_OBJECT

    RoadApp m_app;
    // Raised once per test row and by the last test, so names, numbers and addresses built from it
    // are not shared between cases. Records of earlier cases stay at the server, and the counts by
    // name rely on this.
    int m_case = 0;

    // One save of a record kind: what it sends, and how the server and the app show it.
    struct Write {
        // Used both to place the fault and to count applied writes, so it must be the path that
        // save really writes to.
        QString route;
        // Sets up the case (a record to edit), once before the first save.
        std::function<void(int n)> prepare;
        // One user action; done gets whether the app took it as saved.
        std::function<void(int n, std::function<void(bool)> done)> save;
        // How many records at the server hold what the save sent.
        std::function<int(int n)> atServer;
        // Whether the state shows the record as the server holds it.
        std::function<bool(int n)> inState;
    };

    // Filled once by buildWrites. The keys must match the names listed in recordIsSavedOnce_data:
    // looking up a missing key here inserts an empty Write, and calling its empty prepare throws.
    QHash<QString, Write> m_writes;

    // Asks the server directly and not the app's state, so a stale list in the app cannot hide a
    // lost or doubled party. A reply without data reads as an empty array, which counts as no
    // rows.
    static QJsonArray partiesAtServer() {
        return serverPost(QStringLiteral("bussiness/party/list"),
                          {{QStringLiteral("business_id"), QStringLiteral("42")}})
            .value(QStringLiteral("data"))
            .toArray();
    }
    static QJsonArray accountsAtServer() {
        return serverGet(QStringLiteral("payment/bank/list?bussiness_id=42"))
            .value(QStringLiteral("data"))
            .toArray();
    }
    // The rows sit one level deeper here, under data.settings. Only the first page of 500 is read,
    // so a setting beyond it would not be counted.
    static QJsonArray labelSettingsAtServer() {
        return serverGet(QStringLiteral("label_printers?business_id=42&page=1&limit=500"))
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("settings"))
            .toArray();
    }
    static int countWhere(const QJsonArray &rows, const QString &key, const QString &value) {
        int count = 0;
        for (const QJsonValue &row : rows) {
            // Going through QVariant lets an id match whether the server sends it as a number or
            // as text: 42 and "42" both compare equal to "42".
            count += row.toObject().value(key).toVariant().toString() == value ? 1 : 0;
        }
        return count;
    }
    // Gives the first match, or an empty object when there is none; an id read from that comes out
    // as 0 or empty text.
    static QJsonObject rowWhere(const QJsonArray &rows, const QString &key, const QString &value) {
        for (const QJsonValue &row : rows) {
            if (row.toObject().value(key).toVariant().toString() == value) {
                return row.toObject();
            }
        }
        return {};
    }

    static QString categoryName(int n) { return QStringLiteral("Lost reply %1").arg(n); }
    static QString partyName(int n) { return QStringLiteral("Lost Reply Party %1").arg(n); }
    // Adding n to 10000000 keeps the length fixed: case 7 gives 9710000007, ten digits like any
    // other case.
    static QString partyNumber(int n) { return QStringLiteral("97%1").arg(10000000 + n); }
    // The value that party and business saves are recognised by: it differs in every case, so
    // finding it at the server means this case's save landed.
    static QString laneOf(int n) { return QStringLiteral("%1 Retry Lane, Pune").arg(n); }
    // Same idea as the party number: case 7 gives 5010100007.
    static QString accountNo(int n) { return QStringLiteral("5010%1").arg(100000 + n); }
    static QString branchOf(int n) { return QStringLiteral("Branch %1").arg(n); }
    static QString labelName(int n) { return QStringLiteral("Lost reply label %1").arg(n); }

    // Everything but the number and the branch is constant, so a new account and an edit of the
    // same case send the same form.
    static BankAccountForm accountForm(int n, const QString &branch) {
        return BankAccountForm{.accountHolder = QStringLiteral("Sharma General Store"),
                               .accountNo = accountNo(n),
                               .accountType = QStringLiteral("current"),
                               .bankName = QStringLiteral("HDFC Bank"),
                               .branch = branch,
                               .ifsc = QStringLiteral("HDFC0001234")};
    }
    // Only the name varies. The edit case sends the same payload as its setup apart from the name,
    // so the name alone tells the old setting from the renamed one.
    static rules::Json labelPayload(const QString &name) {
        return rules::Json{{"business_id", 42},
                           {"name", name.toStdString()},
                           {"size", "50x25"},
                           {"is_default", false},
                           {"config", {{"template", 1}, {"printer", {{"lang", "TSPL"}}}}}};
    }

    // Must run after sign-in. The callbacks outlive this function inside m_writes, so they capture
    // the provider and window pointers by value. Each entry is filled by position: route, prepare,
    // save, atServer, inState.
    void buildWrites() {
        QObject *context = &m_app.window();
        ExpensesProvider *book = appContainer().read(expensesProvider);
        AddBusinesProvider *business = appContainer().read(addBusinesProvider);
        CommonProvider *common = appContainer().read(commonProvider);
        LabelPrinterProvider *labels = appContainer().read(labelPrinterProvider);
        // For kinds that need no setup: the new records, and the business, which is already there
        // to edit.
        const auto none = [](int) {};

        m_writes.insert(
            QStringLiteral("new expense category"),
            {QStringLiteral("payment/category/upsert"), none,
             [=](int n, std::function<void(bool)> done) {
                 // The type "2" has to be the same here, in the server query and in categoriesFor
                 // below, or the checks would look at another list than the one written to.
                 book->expensesCategoryUpsert(
                     context, categoryName(n), QStringLiteral("2"),
                     [done](const std::optional<ExpensesCategoryDatum> &saved) {
                         // The provider hands back the saved record or nothing; the test only
                         // needs to know which, so it is reduced to a bool.
                         done(saved.has_value());
                     });
             },
             [](int n) {
                 return countWhere(
                     serverGet(QStringLiteral("payment/category/list?type=2&reference_id=42"))
                         .value(QStringLiteral("data"))
                         .toArray(),
                     QStringLiteral("name"), categoryName(n));
             },
             [book](int n) {
                 int shown = 0;
                 for (const ExpensesCategoryDatum &category :
                      book->categoriesFor(QStringLiteral("2"))) {
                     shown += category.name == categoryName(n) ? 1 : 0;
                 }
                 // Exactly one: 0 means the state missed the save, 2 means a retry was added
                 // beside the first.
                 return shown == 1;
             }});

        // Name and address must both match, so an edited party still shown with its old address
        // counts as 0. A list that is still loading is not accepted either; the caller polls until
        // it settles.
        const auto partyInState = [business](int n) {
            int shown = 0;
            for (const PartyListDatum &party : business->partyList()) {
                shown += party.party_name == partyName(n) && party.address == laneOf(n) ? 1 : 0;
            }
            return !business->partyListLoading() && shown == 1;
        };
        // Counts rows with both the name and the new address. Before an edit lands the row still
        // has "Old Road", so a refused edit gives 0 just as a refused new party does.
        const auto partyAtServer = [](int n) {
            int held = 0;
            for (const QJsonValue &row : partiesAtServer()) {
                held +=
                    row.toObject().value(QStringLiteral("party_name")).toString() == partyName(n) &&
                            row.toObject().value(QStringLiteral("address")).toString() == laneOf(n)
                        ? 1
                        : 0;
            }
            return held;
        };
        m_writes.insert(QStringLiteral("new party"),
                        {QStringLiteral("bussiness/party/save"), none,
                         [=](int n, std::function<void(bool)> done) {
                             business->partysave(
                                 business::PartyForm{.party_name = partyName(n),
                                                     .contact_number = partyNumber(n),
                                                     .address = laneOf(n)},
                                 context, false, done);
                         },
                         partyAtServer, partyInState});
        // An edit moves a party made beforehand to a new address.
        m_writes.insert(
            QStringLiteral("party edit"),
            {QStringLiteral("bussiness/party/save"),
             [](int n) {
                 // Written straight to the server, outside the app, with an address that laneOf
                 // never produces.
                 serverPost(QStringLiteral("bussiness/party/save"),
                            {{QStringLiteral("bussiness_id"), QStringLiteral("42")},
                             {QStringLiteral("party_name"), partyName(n)},
                             {QStringLiteral("contact_number"), partyNumber(n)},
                             {QStringLiteral("address"), QStringLiteral("Old Road")}});
             },
             [=](int n, std::function<void(bool)> done) {
                 // The id is the server's to give, so it is looked up at each save. The edit
                 // leaves the name alone, so a retry finds the same row.
                 const QString id =
                     rowWhere(partiesAtServer(), QStringLiteral("party_name"), partyName(n))
                         .value(QStringLiteral("id"))
                         .toVariant()
                         .toString();
                 // The same form as for a new party except for party_id, which is what makes this
                 // an edit.
                 business->partysave(business::PartyForm{.party_name = partyName(n),
                                                         .contact_number = partyNumber(n),
                                                         .address = laneOf(n),
                                                         .party_id = id},
                                     context, false, done);
             },
             partyAtServer, partyInState});

        // Folds two checks into one number. With a single row for the account number it gives the
        // rows on the new branch: 1 once the save landed, 0 while an edit still shows "Old
        // Branch". With no row it gives 0. With two rows it gives -2, which matches neither
        // expected value, so a doubled account fails the test.
        const auto accountAtServer = [](int n) {
            const QJsonArray rows = accountsAtServer();
            return countWhere(rows, QStringLiteral("account_no"), accountNo(n)) == 1
                       ? countWhere(rows, QStringLiteral("branch"), branchOf(n))
                       : -countWhere(rows, QStringLiteral("account_no"), accountNo(n));
        };
        // The branch is compared as well as the number, since the account number alone would also
        // match an account that was not yet edited.
        const auto accountInState = [common](int n) {
            int shown = 0;
            for (const PaymentMethodResult &account : common->bankAccounts()) {
                shown +=
                    account.account_no == accountNo(n) && account.branch == branchOf(n) ? 1 : 0;
            }
            return shown == 1;
        };
        m_writes.insert(QStringLiteral("new payment account"),
                        {QStringLiteral("payment/bank/upsert"), none,
                         [=](int n, std::function<void(bool)> done) {
                             common->addBankAccount(
                                 accountForm(n, branchOf(n)), context,
                                 [done](const std::optional<PaymentMethodResult> &saved) {
                                     done(saved.has_value());
                                 });
                         },
                         accountAtServer, accountInState});
        // An edit moves an account made beforehand to another branch.
        m_writes.insert(
            QStringLiteral("payment account edit"),
            {QStringLiteral("payment/bank/upsert"),
             [=](int n) {
                 // Puts the account at the server on "Old Branch", so the later save has something
                 // to change.
                 serverPost(
                     QStringLiteral("payment/bank/upsert"),
                     {{QStringLiteral("bussiness_id"), QStringLiteral("42")},
                      {QStringLiteral("payment_method_id"), 4},
                      {QStringLiteral("name"), QStringLiteral("HDFC Bank")},
                      {QStringLiteral("bank_name"), QStringLiteral("HDFC Bank")},
                      {QStringLiteral("account_holder"), QStringLiteral("Sharma General Store")},
                      {QStringLiteral("account_no"), accountNo(n)},
                      {QStringLiteral("ifsc"), QStringLiteral("HDFC0001234")},
                      {QStringLiteral("branch"), QStringLiteral("Old Branch")},
                      {QStringLiteral("account_type"), QStringLiteral("2")}});
                 // The save below picks the account out of the app's own list, so that list must
                 // be loaded again after the direct write. The wait keeps the event loop running
                 // until the callback comes, for 15 seconds at most.
                 bool loaded = false;
                 common->getpayment_methods(context, [&loaded](bool) { loaded = true; });
                 static_cast<void>(QTest::qWaitFor([&loaded] { return loaded; }, 15000));
             },
             [=](int n, std::function<void(bool)> done) {
                 // The update takes the existing account beside the new form, so the held one is
                 // found by its number, which the edit does not change.
                 for (const PaymentMethodResult &account : common->bankAccounts()) {
                     if (account.account_no == accountNo(n)) {
                         common->updateBankAccount(
                             accountForm(n, branchOf(n)), account, context,
                             [done](const std::optional<PaymentMethodResult> &saved) {
                                 done(saved.has_value());
                             });
                         // Leaves before the done(false) below, so the answer is given by the
                         // update alone.
                         return;
                     }
                 }
                 // The account is not in the app's list: answering at once spares the test its
                 // full 40-second wait.
                 done(false);
             },
             accountAtServer, accountInState});

        m_writes.insert(
            QStringLiteral("new label setting"),
            {QStringLiteral("label_printers"), none,
             [=](int n, std::function<void(bool)> done) {
                 labels->create(labelPayload(labelName(n)), context,
                                [done](const std::optional<Setting> &made) {
                                    // A returned setting counts as saved only if it carries an id.
                                    done(made.has_value() && made->id.has_value());
                                });
             },
             [](int n) {
                 return countWhere(labelSettingsAtServer(), QStringLiteral("name"), labelName(n));
             },
             [=](int n) {
                 // Loads the list anew on each call before counting, so the answer reflects a
                 // fresh read. The caller polls this, so a try that comes too early is followed by
                 // another.
                 bool loaded = false;
                 labels->getList(42, false, context, [&loaded](bool) { loaded = true; });
                 static_cast<void>(QTest::qWaitFor([&loaded] { return loaded; }, 15000));
                 int shown = 0;
                 for (const Setting &setting : labels->settings()) {
                     shown += setting.name == labelName(n) ? 1 : 0;
                 }
                 return shown == 1;
             }});
        // An edit renames a setting made beforehand.
        m_writes.insert(
            QStringLiteral("label setting edit"),
            {QStringLiteral("label_printers"),
             [](int n) {
                 // The payload is turned into text and parsed again because serverPost takes a Qt
                 // JSON object, while the provider takes the other JSON type.
                 QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(
                                                                labelPayload(labelName(n)).dump()))
                                        .object();
                 // Replaces the name already in the body. As countWhere compares whole names,
                 // "Lost reply label 7 (old)" is not counted as "Lost reply label 7".
                 body.insert(QStringLiteral("name"), labelName(n) + QStringLiteral(" (old)"));
                 serverPost(QStringLiteral("label_printers"), body);
             },
             [=](int n, std::function<void(bool)> done) {
                 // Found by the old name, which exists only until the edit lands. A second save
                 // therefore works only after one that was not applied, and that is the only time
                 // the test makes one.
                 const qint64 id = rowWhere(labelSettingsAtServer(), QStringLiteral("name"),
                                            labelName(n) + QStringLiteral(" (old)"))
                                       .value(QStringLiteral("id"))
                                       .toInteger();
                 labels->update(id, labelPayload(labelName(n)), context, done);
             },
             [](int n) {
                 return countWhere(labelSettingsAtServer(), QStringLiteral("name"), labelName(n));
             },
             [=](int n) {
                 // Looked up by the new name, so a setting that was never renamed gives id 0 here.
                 const qint64 id =
                     rowWhere(labelSettingsAtServer(), QStringLiteral("name"), labelName(n))
                         .value(QStringLiteral("id"))
                         .toInteger();
                 bool loaded = false;
                 labels->getSingle(42, id, context, [&loaded](bool) { loaded = true; });
                 static_cast<void>(QTest::qWaitFor([&loaded] { return loaded; }, 15000));
                 // Checks the single setting the provider has open, not its list; it is tested for
                 // presence before its name is read.
                 return labels->openSetting() && labels->openSetting()->name == labelName(n);
             }});

        // The business's own record, moved to a new address under its own name.
        m_writes.insert(
            QStringLiteral("business edit"),
            {QStringLiteral("bussiness/business_add"), none,
             [=](int n, std::function<void(bool)> done) {
                 // Needs a selected business, which sign-in has to have left in place. Name and
                 // owner are filled in from the record held, so of these three fields only the
                 // address changes.
                 const std::optional<MybusinessDatum> &shop = business->selectedBusiness();
                 business->setBusinessNameController(shop->bussiness_name.value_or(QString()));
                 business->setOwnerNameController(shop->owner_name.value_or(QString()));
                 business->setAddressController(laneOf(n));
                 business->BusinessAdd(context, QString::number(shop->id.value_or(0)),
                                       PageName::BusinessEdit, {}, {}, std::nullopt, std::nullopt,
                                       done);
             },
             [](int n) {
                 // Each case uses a new lane, so the address left by the case before does not
                 // match and the count starts from 0.
                 return countWhere(serverPost(QStringLiteral("bussiness/my_bussinesses"), {})
                                       .value(QStringLiteral("data"))
                                       .toArray(),
                                   QStringLiteral("address_1"), laneOf(n));
             },
             [business](int n) {
                 // The address is trusted only once the provider is no longer saving.
                 return !business->businessSaving() && business->selectedBusiness() &&
                        business->selectedBusiness()->address_1 == laneOf(n);
             }});
    }

private Q_SLOTS:
    // The order counts: the app must run before signing in, and the table needs both. A failed
    // check returns at once, and Qt Test then runs none of the test functions.
    void initTestCase() {
        const QString error = m_app.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        road::loseHeldReplies();
        QVERIFY(m_app.signIn(QStringLiteral("9800000000")));
        buildWrites();
    }

    // Qt Test calls this after every row, failed ones included, so a fault that was not used up
    // does not reach the next row.
    void cleanup() { resetFaults(); }

    // Crosses 8 kinds of write with 6 faults, 48 rows in all, named like "party edit: dropped".
    void recordIsSavedOnce_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<bool>("applies");
        const QStringList writes{
            QStringLiteral("new expense category"), QStringLiteral("new party"),
            QStringLiteral("party edit"),           QStringLiteral("new payment account"),
            QStringLiteral("payment account edit"), QStringLiteral("new label setting"),
            QStringLiteral("label setting edit"),   QStringLiteral("business edit")};
        // Each fault comes with whether the write still takes effect at the server. The status
        // faults show why the two are kept apart: a bare 503 leaves nothing behind, while a 502 or
        // 401 with apply set hides a write that was made.
        const QList<std::pair<QString, std::pair<QJsonObject, bool>>> faults{
            {QStringLiteral("dropped"), {QJsonObject{{"mode", "drop"}}, true}},
            {QStringLiteral("late"), {QJsonObject{{"mode", "late"}, {"delay", 14000}}, true}},
            {QStringLiteral("refused"), {QJsonObject{{"mode", "refuse"}}, false}},
            {QStringLiteral("bare 503"), {QJsonObject{{"mode", "status"}, {"status", 503}}, false}},
            {QStringLiteral("applied, bare 502"),
             {QJsonObject{{"mode", "status"}, {"status", 502}, {"apply", true}}, true}},
            {QStringLiteral("applied, bare 401"),
             {QJsonObject{{"mode", "status"}, {"status", 401}, {"apply", true}}, true}},
        };
        for (const QString &write : writes) {
            for (const auto &[name, fault] : faults) {
                QTest::newRow(qPrintable(write + QStringLiteral(": ") + name))
                    << write << fault.first << fault.second;
            }
        }
    }
    // With applies true, one save must report true even though its reply was spoiled, and the
    // server holds 1. With applies false, the first save must report false with 0 at the server,
    // and the second reports true and brings it to 1. Both ways end at one applied write.
    void recordIsSavedOnce() {
        QFETCH(QString, write);
        QFETCH(QJsonObject, fault);
        QFETCH(bool, applies);
        const Write &w = m_writes[write];
        const int n = ++m_case;
        w.prepare(n);
        resetFaults();  // what the case was set up with is no write of the app's
        // Returns an optional so that no answer within 40 seconds stays distinct from an answer of
        // false; an empty result fails either comparison below.
        const auto save = [&] {
            std::optional<bool> saved;
            w.save(n, [&saved](bool ok) { saved = ok; });
            static_cast<void>(QTest::qWaitFor([&saved] { return saved.has_value(); }, 40000));
            return saved;
        };
        // Asked for only after the setup and the reset, so the fault meets the app's save and not
        // the setup's own write to the same route.
        QVERIFY(askFault(w.route, fault));
        // The first save: landed or not, the app says so only once the server was read.
        QCOMPARE(save(), std::optional<bool>(applies));
        // Checked before any retry: a save reported as failed must really have left nothing, or
        // the retry would make a second record.
        QCOMPARE(w.atServer(n), applies ? 1 : 0);
        if (!applies) {
            // The retry a user makes sends it once.
            QCOMPARE(save(), std::optional<bool>(true));
        }
        // Counts writes, where the next check counts records: a repeated edit would leave one
        // record and still show up here as 2.
        QCOMPARE(appliedWrites(w.route), 1);
        QCOMPARE(w.atServer(n), 1);
        // Polled, because the state may still be reloading when the save reports its result.
        QTRY_VERIFY_WITH_TIMEOUT(w.inState(n), 15000);
    }

    // A save whose outcome stays unknown (the read fails too) sends nothing until a read
    // tells: the next save reads first and, the write having landed, ends as saved.
    void aSaveStillUnknownIsReadBeforeTheNextOne() {
        const int n = ++m_case;
        resetFaults();
        AddBusinesProvider *business = appContainer().read(addBusinesProvider);
        // One form serves both saves, so the second is the same request pressed again and not a
        // different party.
        const business::PartyForm form{
            .party_name = partyName(n), .contact_number = partyNumber(n), .address = laneOf(n)};
        // Both faults are in place before the save: the first loses the reply of the write, the
        // second the read that would have told its outcome. The method is named because the party
        // list is read by POST.
        QVERIFY(askFault(QStringLiteral("bussiness/party/save"), {{"mode", "drop"}}));
        // The read after it meets a refusal as well.
        QVERIFY(askFault(QStringLiteral("bussiness/party/list"),
                         {{"mode", "refuse"}, {"method", "POST"}}));
        std::optional<bool> saved;
        business->partysave(form, &m_app.window(), false, [&saved](bool ok) { saved = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), 40000);
        // The party is at the server by now, but the app cannot know it, so it must not claim the
        // save; the unsettled mark is what separates this from a plain failure.
        QCOMPARE(*saved, false);
        QVERIFY(business->hasUnsettledPartySave());
        // Cleared so that the next wait sees the second answer and not the one left from the
        // first.
        saved.reset();
        business->partysave(form, &m_app.window(), false, [&saved](bool ok) { saved = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(saved.has_value(), 40000);
        QCOMPARE(*saved, true);
        QVERIFY(!business->hasUnsettledPartySave());
        // Still 1 after two saves: the second one settled the first by reading and added no write
        // of its own.
        QCOMPARE(appliedWrites(QStringLiteral("bussiness/party/save")), 1);
        // Borrows the server check of the "new party" entry, which fits because this form is built
        // from the same name and address helpers.
        QCOMPARE(m_writes[QStringLiteral("new party")].atServer(n), 1);
    }
};

// Supplies main and runs the private slots in the order they are declared. The moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(RoadLostRecords)
#include "test_road_lost_records.moc"
