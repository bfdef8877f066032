/*
 * Checks how an AddBusinesProvider saves and lists parties, pages through a party's payments and
 * refreshes its lists after a payment. init() builds a new provider for each test, selects
 * business 57 and hooks the loading display to a counter. Requests are recorded under kToken by
 * two helpers, billstest and businesstest, so both are reset and each endpoint is looked up in the
 * one that holds it. A test waits for the completion first; reloads that the completion does not
 * cover are then awaited with QTRY macros.
 */
#include <QTemporaryDir>
#include <QTest>

#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "shared/BillsTestSupport.h"
#include "shared/BusinessTestSupport.h"
#include "state/AddBusinesProvider.h"

using billstest::queryOf;
using billstest::Script;
using commontest::Outcome;
using commontest::ScreenRecorder;
using nlohmann::ordered_json;

namespace {

// Stored as the signed-in token and used as the key for scripting and reading back requests, so
// both uses have to stay the same value.
const QString kToken = QStringLiteral("parties-payments-test");

// These values return word for word in the parts and the selected party that
// aNewPartySelectedAfterSavingCarriesItsNewId() expects; change them together. No id is set, and
// the save then sends an empty one.
business::PartyForm newParty() {
    business::PartyForm form;
    form.party_name = QStringLiteral("Meena Stores");
    form.contact_number = QStringLiteral("9000000001");
    form.address = QStringLiteral("12 MG Road");
    form.gst_number = QStringLiteral("27ABCDE1234F1Z5");
    form.state = QStringLiteral("21");
    form.credit_limit = QStringLiteral("5000");
    form.opening_balance = QStringLiteral("0");
    form.pincode = QStringLiteral("411001");
    return form;
}

// Gives -1 when the provider holds no page for the party, which keeps "not read yet" apart from 0,
// a page read without payments.
qsizetype paymentsOf(const AddBusinesProvider &provider, const QString &party) {
    const auto entry = provider.partyPaymentPage(party);
    return entry ? entry->payments.size() : -1;
}

}  // namespace

class PartiesPaymentsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<AddBusinesProvider> m_provider;
    std::unique_ptr<ScreenRecorder> m_notices;
    QObject m_screen;
    // Goes up when the provider opens the loading display and down when it calls the closer it was
    // given. Anything but 0 at the end means a display left open or closed twice.
    int m_loadingOpen = 0;

    // Keeps only the notices, in the order shown, so a test can compare the whole list without
    // other recorded screen events in it.
    QStringList toasts() const {
        QStringList texts;
        for (const auto &shown : m_notices->shown()) {
            if (shown.what == QLatin1String("notice")) {
                texts << shown.text;
            }
        }
        return texts;
    }

    // With refresh true the read starts at page 1 again, with false it asks for the next page.
    // False comes back for a refused read and for a timeout alike.
    bool history(const QString &party, bool refresh) {
        Outcome<bool> read;
        m_provider->getpaymentlist(party, refresh, &m_screen, read.completion());
        return read.wait() && read.value == true;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        PrefStore::init(m_dir.filePath("preferences.json"));
        // The token needs the store opened above, and is in place before init() builds the first
        // provider.
        PrefUtils::setToken(kToken);
    }

    void init() {
        billstest::reset(kToken);
        businesstest::reset(kToken);
        m_provider = std::make_unique<AddBusinesProvider>();
        m_notices = std::make_unique<ScreenRecorder>();
        m_loadingOpen = 0;
        business::Screens screens;
        // Each call returns its own closer. Both lambdas reach the counter through the test
        // object, which outlives the provider that holds them.
        screens.showLoading = [this](QObject *) -> std::function<void()> {
            ++m_loadingOpen;
            return [this] { --m_loadingOpen; };
        };
        m_provider->setScreens(std::move(screens));
        MybusinessDatum business;
        business.business_id = 57;
        commontest::Done selected;
        m_provider->setSelectedBusiness(business, selected.completion());
        // Selecting a business finishes later, through its completion. Without this wait a test
        // could send its first request before 57 is in place; if the wait fails, Qt Test skips the
        // test function.
        QVERIFY(selected.wait());
    }

    void cleanup() {
        m_notices.reset();
        m_provider.reset();
    }

    void aNewPartySelectedAfterSavingCarriesItsNewId() {
        PartyListDatum before;
        before.id = 311;
        before.party_name = QStringLiteral("Ravi Traders");
        // Selects another party first. Neither this one nor the form holds 900, so that id can
        // only have come in with the save.
        m_provider->setSelectedParty(before);

        Outcome<bool> saved;
        m_provider->partysave(newParty(), &m_screen, true, saved.completion());
        QVERIFY(saved.wait());
        QCOMPARE(saved.value, true);
        const auto &party = m_provider->selectedParty();
        // Must come before the lines below, which dereference the optional. Their expected values
        // are optionals too, so an unset field fails the comparison instead of being read.
        QVERIFY(party);
        QCOMPARE(party->id, std::optional<qint64>(900));
        QCOMPARE(party->party_name, std::optional(QStringLiteral("Meena Stores")));
        QCOMPARE(party->contact_number, std::optional(QStringLiteral("9000000001")));
        QCOMPARE(party->gst_number, std::optional(QStringLiteral("27ABCDE1234F1Z5")));
        QCOMPARE(party->address, std::optional(QStringLiteral("12 MG Road")));
        QCOMPARE(m_loadingOpen, 0);

        const ordered_json asked = billstest::seen(kToken, QStringLiteral("party/save"));
        QCOMPARE(asked.size(), 1u);
        // The order of the parts is checked as well. The business id is not in the form: it comes
        // from the selected business and travels under the spelling "bussiness_id".
        QCOMPARE(
            businesstest::partsOf(asked[0]),
            QStringList({"party_name=Meena Stores", "bussiness_id=57", "contact_number=9000000001",
                         "id=", "state=21", "credit_limit=5000", "pincode=411001",
                         "opening_balance=0", "address=12 MG Road", "gst_number=27ABCDE1234F1Z5"}));
        // The party list is loaded again, without a business field.
        QTRY_COMPARE(billstest::seen(kToken, QStringLiteral("party/list")).size(), 1u);
        // The save's completion does not wait for this reload, hence the polling. A recorded
        // request does not mean its reply has been applied, so the list is awaited separately.
        QTRY_VERIFY(!m_provider->partyList().isEmpty());
    }

    void aRefusedSaveKeepsTheSelectionAndStillReloadsTheList() {
        PartyListDatum before;
        before.id = 311;
        m_provider->setSelectedParty(before);
        QVERIFY(billstest::script(
            kToken, QStringLiteral("party/save"),
            Script{.body = {{"success", false}, {"message", "Mobile number already used"}}}));
        Outcome<bool> saved;
        m_provider->partysave(newParty(), &m_screen, true, saved.completion());
        QVERIFY(saved.wait());
        QCOMPARE(saved.value, false);
        // The selection made before the save stays, since a refused party has no new id to select.
        // The list is still reloaded once.
        QCOMPARE(m_provider->selectedParty()->id, std::optional<qint64>(311));
        QVERIFY(toasts().contains(QStringLiteral("Mobile number already used")));
        QCOMPARE(m_loadingOpen, 0);
        QTRY_COMPARE(billstest::seen(kToken, QStringLiteral("party/list")).size(), 1u);
    }

    void thePartyListSendsTheBusinessOnlyWhenGiven_data() {
        QTest::addColumn<QString>("businessId");
        QTest::addColumn<QStringList>("parts");
        // With an empty id the field is left out altogether; an empty "business_id=" part would
        // fail the comparison.
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("given") << "57" << QStringList({"business_id=57"});
    }

    void thePartyListSendsTheBusinessOnlyWhenGiven() {
        QFETCH(QString, businessId);
        QFETCH(QStringList, parts);
        Outcome<bool> loaded;
        m_provider->getparty_list(&m_screen, businessId, loaded.completion());
        QVERIFY(loaded.wait());
        QCOMPARE(loaded.value, true);
        QCOMPARE(m_provider->partyListModel()->data.size(), m_provider->partyList().size());
        QCOMPARE(businesstest::partsOf(billstest::seen(kToken, QStringLiteral("party/list"))[0]),
                 parts);
    }

    void thePaymentHistoryPagesUntilAnEmptyPage() {
        Outcome<bool> blank;
        // A party id of blanks counts as none: the completion reports false and no request is
        // sent.
        m_provider->getpaymentlist(QStringLiteral("  "), true, &m_screen, blank.completion());
        QVERIFY(blank.wait());
        QCOMPARE(blank.value, false);
        QVERIFY(billstest::seen(kToken, QStringLiteral("payment/list")).empty());

        // Pages are counted from 1 and hold 5 payments here. The refresh reads page 1 and leaves
        // page at 2, the next one to read; two more reads bring 10 and then 15 rows. The fourth
        // read finds nothing, still succeeds, and clears has_more, for 4 requests in all.
        QVERIFY(history(QStringLiteral("5"), true));
        QCOMPARE(paymentsOf(*m_provider, QStringLiteral("5")), 5);
        QCOMPARE(m_provider->partyPaymentPage(QStringLiteral("5"))->page, qint64(2));
        QVERIFY(history(QStringLiteral("5"), false));
        QVERIFY(history(QStringLiteral("5"), false));
        QCOMPARE(paymentsOf(*m_provider, QStringLiteral("5")), 15);
        QVERIFY(history(QStringLiteral("5"), false));  // page 4: empty, applied
        QVERIFY(!m_provider->partyPaymentPage(QStringLiteral("5"))->has_more);
        QCOMPARE(paymentsOf(*m_provider, QStringLiteral("5")), 15);
        QCOMPARE(billstest::seen(kToken, QStringLiteral("payment/list")).size(), 4u);

        // Nothing left: refused unsent; a refresh still reads page 1 and replaces the rows.
        QVERIFY(!history(QStringLiteral("5"), false));
        QCOMPARE(billstest::seen(kToken, QStringLiteral("payment/list")).size(), 4u);
        // A refresh is allowed even with has_more false. It brings the count from 15 back to 5,
        // which shows that the rows are replaced and not appended.
        QVERIFY(history(QStringLiteral("5"), true));
        QCOMPARE(paymentsOf(*m_provider, QStringLiteral("5")), 5);
        const ordered_json asked = billstest::seen(kToken, QStringLiteral("payment/list"));
        QCOMPARE(queryOf(asked.back(), "page"), QStringLiteral("1"));
        QCOMPARE(queryOf(asked.back(), "party_id"), QStringLiteral("5"));
        QCOMPARE(queryOf(asked.back(), "business_id"), QStringLiteral("57"));
    }

    void aPaymentRefreshesEveryListItChanges() {
        Outcome<bool> paid;
        // Of the share, only bill_id and amount reach the body, the amount as the text "50.00";
        // dueAtSend stays on this side. The utr and note fields are sent even when empty.
        m_provider->paymentadd(
            &m_screen, QStringLiteral("5"), QStringLiteral("2024-05-01"), QStringLiteral("2"),
            {business::BillPaymentShare{
                .bill_id = 51001, .amount = "50.00", .dueAtSend = Decimal::fromWhole(50)}},
            paid.completion());
        QVERIFY(paid.wait());
        QCOMPARE(paid.value, true);
        QVERIFY(m_provider->paymentAddOk());
        QVERIFY(!m_provider->paymentAdding());

        const ordered_json added = billstest::seen(kToken, QStringLiteral("payment/add"));
        QCOMPARE(added.size(), 1u);
        QCOMPARE(commontest::dump(added[0]["body"]),
                 commontest::dump({{"payment_mode", "2"},
                                   {"payment_date", "2024-05-01"},
                                   {"utr", ""},
                                   {"note", ""},
                                   {"payments", {{{"bill_id", 51001}, {"amount", "50.00"}}}}}));
        // The business-wide list was waited for; the others follow on their own.
        QVERIFY(m_provider->billListLoaded());
        QCOMPARE(m_provider->billList().size(), 10);
        QTRY_VERIFY(m_provider->partyBillPage(QStringLiteral("5"), QStringLiteral("sale")) &&
                    m_provider->partyBillPage(QStringLiteral("5"), QStringLiteral("sale_return")));
        // The ledger entry can exist while its read is still running, so is_loading has to be
        // false before balance_due is read. value() gives a default entry for a party not in the
        // map, so polling early does no harm.
        QTRY_VERIFY(m_provider->partyBills().value(QStringLiteral("5")).ledger &&
                    !m_provider->partyBills().value(QStringLiteral("5")).ledger->is_loading);
        QCOMPARE(
            commontest::text(
                m_provider->partyBills().value(QStringLiteral("5")).ledger->data["balance_due"]),
            QStringLiteral("1122.00"));
        QTRY_COMPARE(m_provider->duePartyList().size(), 2);
        QTRY_VERIFY(!m_provider->invoiceList().isEmpty());

        // Requests without a party_id are those for the whole business and are passed over. The
        // rest are sorted, because the two party reads need not be sent in a fixed order.
        QStringList partyTypes;
        for (const ordered_json &request : billstest::seen(kToken, QStringLiteral("bills"))) {
            if (!queryOf(request, "party_id").isEmpty()) {
                partyTypes << queryOf(request, "bill_type");
            }
        }
        partyTypes.sort();
        QCOMPARE(partyTypes, QStringList({"1", "2"}));
        const ordered_json ledger = billstest::seen(kToken, QStringLiteral("getledger"));
        QCOMPARE(queryOf(ledger[0], "party_id"), QStringLiteral("5"));
        // The ledger request spells its field "bussiness_id", as party/save does, while
        // payment/list and party/list use "business_id".
        QCOMPARE(queryOf(ledger[0], "bussiness_id"), QStringLiteral("57"));
        QCOMPARE(businesstest::seen(kToken, QStringLiteral("due-list")).size(), 1u);
    }

    void aRefusedPaymentShowsItsMessageAndRefreshesNothing_data() {
        QTest::addColumn<QString>("message");  // "-": none sent
        QTest::addColumn<QString>("shown");
        QTest::newRow("with a message") << "Bill already paid"
                                        << "Bill already paid";
        QTest::newRow("without") << "-"
                                 << "Failed to add payment";
    }

    void aRefusedPaymentShowsItsMessageAndRefreshesNothing() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // For "-" the message key is left out of the reply entirely, not sent empty, and the fixed
        // text is expected instead.
        ordered_json refusal{{"status", false}};
        if (message != QLatin1String("-")) {
            refusal["message"] = message.toStdString();
        }
        QVERIFY(billstest::script(kToken, QStringLiteral("payment/add"), Script{.body = refusal}));
        Outcome<bool> paid;
        m_provider->paymentadd(&m_screen, QStringLiteral("5"), QStringLiteral("2024-05-01"),
                               QStringLiteral("2"), {}, paid.completion());
        QVERIFY(paid.wait());
        QCOMPARE(paid.value, false);
        // Compares the whole list, so a second notice beside the expected one would fail too.
        QCOMPARE(toasts(), QStringList({shown}));
        QTest::qWait(100);  // nothing is to be reloaded: a bounded look
        QVERIFY(billstest::seen(kToken, QStringLiteral("bills")).empty());
        QVERIFY(billstest::seen(kToken, QStringLiteral("getledger")).empty());
        QVERIFY(businesstest::seen(kToken, QStringLiteral("due-list")).empty());
    }

    void aPaymentFromABillCardReadsTheHistoryInsteadOfTheBills() {
        const ordered_json methods = ordered_json::array({{{"payment_mode", 2}, {"amount", 50}}});
        Outcome<bool> paid;
        m_provider->multiplepaymentadd(51001, QStringLiteral("1,2"), &m_screen, true,
                                       QStringLiteral("cash at counter"), QStringLiteral("5"),
                                       methods, QStringLiteral("2024-05-02"), paid.completion());
        QVERIFY(paid.wait());
        QCOMPARE(paid.value, true);
        QVERIFY(m_provider->multiPaymentAddOk());
        // Checked without polling: the payment history has been read by the time the completion
        // comes. The ledger below follows on its own and is awaited.
        QCOMPARE(paymentsOf(*m_provider, QStringLiteral("5")), 5);
        const ordered_json sent = billstest::seen(kToken, QStringLiteral("multipayment/add"));
        // The method list goes out unchanged under "payment". The text "1,2" and the party id have
        // no place in this body.
        QCOMPARE(commontest::dump(sent[0]["body"]),
                 commontest::dump({{"payment_date", "2024-05-02"},
                                   {"note", "cash at counter"},
                                   {"bill_id", 51001},
                                   {"payment", methods}}));
        QTRY_COMPARE(billstest::seen(kToken, QStringLiteral("getledger")).size(), 1u);
        // Bill requests for the whole business may occur; one naming a party may not. The loop
        // also passes when no bill request was sent.
        for (const ordered_json &request : billstest::seen(kToken, QStringLiteral("bills"))) {
            QVERIFY(queryOf(request, "party_id").isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(PartiesPaymentsTest)
#include "test_parties_payments.moc"
