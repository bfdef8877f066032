/*
 * Checks how the party list and the list of parties with dues are read from JSON and written back.
 * Each row of a _data method puts one or two changed values into a fixture, and cases::runCase
 * reads the result with the model named in the test. A readsAs row gives the place to look at
 * afterwards and the JSON expected there, a failsAt row the key the error must name. The walk-in
 * tests build their rows in code and compare the whole written text, so the order of the keys
 * counts too.
 */
#include <QTest>

#include "models/DuePartyListModel.h"
#include "models/PartyListModel.h"
#include "support/ModelCases.h"

using cases::failsAt;
using cases::readsAs;

class PartiesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrips() {
        cases::checkRoundTrip<PartyListModel>("parties/party_list.json");
        cases::checkRoundTrip<DuePartyListModel>("dues/due_party_list.json");
    }

    void partyCases_data() {
        // The columns have to exist before the first row is added, so this call comes first.
        cases::addColumns();
        // A missing state is read as the text "null", not as a JSON null. This happens in reading:
        // walkInCustomer below leaves state unset and it is written as a plain null.
        readsAs("no state", "/data/0/state", "<absent>", "/data/0/state", R"("null")");
        readsAs("state number", "/data/0/state", "7", "/data/0/state", R"("7")");
        readsAs("credit limit text", "/data/0/credit_limit", R"("5000")", "/data/0/credit_limit",
                R"("5000")");
        // The credit limit is taken as text only: "5000" passes in the row above, the number 5000
        // fails. The place changed is given as a slash path, the failing key with dots and
        // brackets.
        failsAt("credit limit number", "/data/0/credit_limit", "5000", "data[0].credit_limit");
        failsAt("contact number number", "/data/0/contact_number", "9876543210",
                "data[0].contact_number");
        failsAt("pincode number", "/data/0/pincode", "411001", "data[0].pincode");
        // The second party is changed here, so the key must carry index 1 and not just the first
        // one.
        failsAt("id text", "/data/1/id", R"("312")", "data[1].id");
        // Only the date is kept: the time and the zone after 1990-07-04 are dropped when it is
        // written.
        readsAs("birthday from date-time", "/data/0/birthday", R"("1990-07-04T00:00:00.000Z")",
                "/data/0/birthday", R"("1990-07-04")");
        readsAs("no birthday", "/data/0/birthday", "<absent>", "/data/0/birthday", "null");
        failsAt("birthday slashes", "/data/0/birthday", R"("04/07/1990")", "data[0].birthday");
        // A reply without the list is not an error; it reads as an empty list and is written as
        // [].
        readsAs("no parties", "/data", "<absent>", "/data", "[]");
        failsAt("party no object", "/data/0", R"("Ravi")", "data[0]");
        failsAt("flag as text", "/success", R"("true")", "success");
    }
    void partyCases() { cases::runCase<PartyListModel>("parties/party_list.json"); }

    void walkInCustomer() {
        PartyListDatum party = PartyListDatum::walkInCustomer();
        QVERIFY(party.isWalkInCustomer());
        // An empty text is held as a value and written as "", while a field left unset, such as
        // pan_number, is written as null.
        party.gst_number = QString();
        party.address = QString();
        QCOMPARE(
            QString::fromStdString(rules::dump(party.toJson())),
            QStringLiteral(
                R"({"id":0,"user_id":null,"bussiness_id":null,"party_name":"Walk In Customer",)"
                R"("contact_number":"0","party_type":1,"gst_number":"","pan_number":null,)"
                R"("address":"","state":null,"credit_limit":null,"opening_balance":null,)"
                R"("city":null,"pincode":null,"contact_person_name":null,"birthday":null,)"
                R"("status":null,"createdAt":null,"updatedAt":null})"));
        const auto list = PartyListModel::fromJson(*cases::loadFixture("parties/party_list.json"));
        // The test for the walk-in customer must also say no, here for the first party of the
        // fixture.
        QVERIFY(!list->data[0].isWalkInCustomer());
    }

    void dueCases_data() {
        cases::addColumns();
        readsAs("no parties", "/data", "<absent>", "/data", "[]");
        // The flag is read under `success` only; the list is read all the same.
        readsAs("flag under status", "/success|/status", "<absent>|true", "/success", "null");
        // The bars separate two changes made together: /success is taken out and /status is set to
        // true.
        readsAs("flag under status keeps rows", "/success|/status", "<absent>|true", "/data/0/id",
                "311");
        failsAt("total due number", "/data/0/total_due", "1122.5", "data[0].total_due");
        // City, state and business id are kept as whatever JSON came, so the number 5, a list and
        // the text "42" each go back out unchanged.
        readsAs("city of any kind", "/data/0/city", "5", "/data/0/city", "5");
        readsAs("state of any kind", "/data/0/state", R"(["MH"])", "/data/0/state", R"(["MH"])");
        readsAs("business id as text", "/data/0/bussiness_id", R"("42")", "/data/0/bussiness_id",
                R"("42")");
        failsAt("bill count text", "/data/1/pending_bills_count", R"("1")",
                "data[1].pending_bills_count");
        // 1.0 is refused although it equals 1: the party type must be sent without a decimal
        // point.
        failsAt("party type fraction", "/data/0/party_type", "1.0", "data[0].party_type");
    }
    void dueCases() { cases::runCase<DuePartyListModel>("dues/due_party_list.json"); }

    void walkInDueRow() {
        // Members not named here keep their defaults and are written as null. Named ones must stay
        // in the order the struct declares them, or the initializer does not compile.
        const DuePartyListDatum row{.id = 0,
                                    .party_name = QStringLiteral("Walk In Customer"),
                                    .contact_number = QStringLiteral("0"),
                                    .bussiness_id = rules::Json("42")};
        QCOMPARE(QString::fromStdString(rules::dump(row.toJson())),
                 QStringLiteral(R"({"id":0,"party_name":"Walk In Customer","contact_number":"0",)"
                                R"("party_type":null,"city":null,"state":null,"bussiness_id":"42",)"
                                R"("total_due":null,"pending_bills_count":null})"));
    }
};

QTEST_GUILESS_MAIN(PartiesTest)
#include "test_parties.moc"
