/*
 * Checks the rules behind the party forms and lists: GST numbers and the state they imply, mobile
 * numbers, the search in parties and contacts, and the initial, number line and colour of the
 * party card. Most tests are tables, where a _data slot fills the rows and its namesake runs once
 * for each. The input lists are built in memory, and the test class has no fields, so no test
 * depends on another. State matters only within the chooser test, where each typed text builds on
 * the ones before it.
 */
#include <QTest>

#include "parties/ContactPhoto.h"
#include "parties/PartyRules.h"
#include "storage/LocalDbProvider.h"

namespace {

// Delhi's code has both blanks and a missing zero, so a lookup has to trim and pad it before
// comparing. The last state has no code at all, so the lookup must also get past an empty
// optional.
QList<StateListResult> gstStates() {
    return {
        StateListResult{
            .id = 1, .state_name = QStringLiteral("Maharashtra"), .gst_code = QStringLiteral("27")},
        StateListResult{
            .id = 2, .state_name = QStringLiteral("Gujarat"), .gst_code = QStringLiteral("24")},
        // Stored without its leading zero, as some replies have it.
        StateListResult{
            .id = 3, .state_name = QStringLiteral("Delhi"), .gst_code = QStringLiteral(" 7 ")},
        StateListResult{.id = 4, .state_name = QStringLiteral("No code")}};
}

// A null pointer leaves the field unset, which is not the same as an empty string; the filter test
// uses this for a party without a name and one without a contact person.
PartyListDatum party(const char *name, const char *person, const char *number) {
    PartyListDatum p;
    if (name != nullptr) {
        p.party_name = QString::fromUtf8(name);
    }
    if (person != nullptr) {
        p.contact_person_name = QString::fromUtf8(person);
    }
    if (number != nullptr) {
        p.contact_number = QString::fromUtf8(number);
    }
    return p;
}

}  // namespace

// An empty optional has two meanings in these tests: from validateGst() and mobileCheck() it says
// that the input passes, while from findStateByCode() and onGstText() it says that there is no
// state to take.
class PartyRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The failing rows each depart from 27ABCDE1234F1Z5 in one respect: two digits for the state,
    // five letters, four digits, a letter, a 13th character other than 0, a Z and one last
    // character.
    void gstCheck_data() {
        QTest::addColumn<QString>("gst");
        QTest::addColumn<bool>("withStates");
        QTest::addColumn<bool>("valid");
        // A GST number is optional, so empty or blank input passes instead of giving a message.
        QTest::newRow("empty") << "" << true << true;
        QTest::newRow("blanks only") << "   " << true << true;
        QTest::newRow("valid") << "27ABCDE1234F1Z5" << true << true;
        QTest::newRow("lower case, blanks around") << " 27abcde1234f1z5 " << true << true;
        // Passes only because the stored " 7 " is brought to "07" before it is compared.
        QTest::newRow("code padded: 07") << "07ABCDE1234F1Z5" << true << true;
        QTest::newRow("14th not Z") << "27ABCDE1234F1Y5" << true << false;
        QTest::newRow("13th the digit 0") << "27ABCDE1234F0Z5" << true << false;
        QTest::newRow("14 characters") << "27ABCDE1234F1Z" << true << false;
        QTest::newRow("letter in the digits") << "27ABCDE12A4F1Z5" << true << false;
        // This row and the next use the same number. With states at hand, an unknown code fails
        // it; with an empty list the state check is left out and the format alone decides, so a
        // list that has not loaded does not block the form.
        QTest::newRow("unknown state 99") << "99ABCDE1234F1Z5" << true << false;
        QTest::newRow("99 without a state list") << "99ABCDE1234F1Z5" << false << true;
    }
    void gstCheck() {
        QFETCH(QString, gst);
        QFETCH(bool, withStates);
        QFETCH(bool, valid);
        const std::optional<QString> message =
            parties::validateGst(gst, withStates ? gstStates() : QList<StateListResult>());
        QCOMPARE(!message.has_value(), valid);
        if (message) {
            QCOMPARE(*message, QStringLiteral("Invalid GST number"));
        }
    }

    void stateByCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("id");  // 0: none
        QTest::newRow("27") << "27" << qint64(1);
        QTest::newRow("07 finds 7") << "07" << qint64(3);
        // Only the stored code is padded, not the one asked for: " 7 " counts as "07", which "07"
        // matches and a bare "7" does not.
        QTest::newRow("7 alone finds nothing") << "7" << qint64(0);
        QTest::newRow("99") << "99" << qint64(0);
    }
    void stateByCode() {
        QFETCH(QString, code);
        QFETCH(qint64, id);
        const std::optional<StateListResult> found = parties::findStateByCode(gstStates(), code);
        QCOMPARE(found ? *found->id : qint64(0), id);
    }

    // The state follows the GSTIN's first two digits as it is typed, but a state picked by
    // hand stays while those digits stay.
    void stateFollowsTheGstin() {
        parties::GstStateChooser chooser;
        const QList<StateListResult> states = gstStates();
        std::optional<StateListResult> selected;
        // Plays the part of the form: it passes the whole text and the current state, takes over a
        // state that the chooser returns, and otherwise leaves the selection alone. The result is
        // the id picked, or 0 when there was none.
        const auto type = [&](const char *text) {
            std::optional<StateListResult> picked =
                chooser.onGstText(QString::fromLatin1(text), states, selected);
            if (picked) {
                selected = picked;
            }
            return picked ? *picked->id : qint64(0);
        };
        QCOMPARE(type("2"), qint64(0));
        QCOMPARE(type("27"), qint64(1));  // at the second character
        // The first two characters are still 27, the code already handled, so nothing is picked
        // again.
        QCOMPARE(type("27ABC"), qint64(0));
        selected = states.at(1);  // Gujarat by hand
        // Were the state looked up at every keystroke, this would put Maharashtra back over the
        // choice made by hand.
        QCOMPARE(type("27ABCD"), qint64(0));
        QCOMPARE(*selected->id, qint64(2));
        QCOMPARE(type("2"), qint64(0));   // down to one character: the code is forgotten
        QCOMPARE(type("27"), qint64(1));  // so the same digits pick again
        QCOMPARE(type("2A"), qint64(0));  // not a number
        QCOMPARE(type("99"), qint64(0));  // no such state: nothing changes
        QCOMPARE(*selected->id, qint64(1));
        // Neither "2A" nor "99" has replaced the remembered code. Only a text shorter than two
        // characters clears it, as "2" did above, or a code that finds a state changes it.
        QCOMPARE(chooser.lastCode(), std::optional<QString>(QStringLiteral("27")));
        QCOMPARE(type("07"), qint64(3));
    }

    // There are three outcomes: no value passes, an empty message fails without a text to show,
    // and a filled message fails with one. Callers must therefore test has_value() and not whether
    // the message is empty.
    void mobileCheck_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank: empty message") << "" << false << "";
        QTest::newRow("nine digits")
            << "987654321" << false << "Please enter a valid 10-digit mobile number";
        QTest::newRow("ten digits") << "9876543210" << true << "";
    }
    void mobileCheck() {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        QFETCH(QString, message);
        const std::optional<QString> got = parties::mobileCheck(text);
        QCOMPARE(!got.has_value(), passes);
        // The message column counts only for failing rows; for the ten digits it is a filler.
        if (got) {
            QCOMPARE(*got, message);
        }
    }

    // Parties are told apart by their contact number, as that is the one field all four of them
    // have.
    void partyFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("empty: all, in order")
            << "" << QStringList{"9876543210", "9988776655", "9000011111", "9123400000"};
        QTest::newRow("name, any case") << "  RAVI " << QStringList{"9876543210"};
        // Found in the contact person of the first and the last party, neither of which has it in
        // the party name; the results keep the order of the list.
        QTest::newRow("contact person") << "kulkarni" << QStringList{"9876543210", "9123400000"};
        QTest::newRow("number") << "99887" << QStringList{"9988776655"};
        QTest::newRow("nameless party by its number") << "90000" << QStringList{"9000011111"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }
    void partyFilter() {
        QFETCH(QString, typed);
        QFETCH(QStringList, numbers);
        const QList<PartyListDatum> list{party("Ravi Traders", "Ravi Kulkarni", "9876543210"),
                                         party("Meena Joshi", nullptr, "9988776655"),
                                         party(nullptr, "Store room", "9000011111"),
                                         party("Sai Stores", "A. Kulkarni", "9123400000")};
        QStringList got;
        // The typed text goes through appliedQuery() first, and the row "  RAVI " checks the two
        // together: outer blanks and letter case must not matter.
        for (const PartyListDatum &p : parties::filterParties(list, parties::appliedQuery(typed))) {
            got << p.contact_number.value_or(QString());
        }
        QCOMPARE(got, numbers);
    }

    void contactFilter() {
        const auto contact = [](const char *id, const char *name, const char *mobile, bool user) {
            return ContactFecthListData{QString::fromLatin1(id), QString::fromLatin1(name),
                                        QString::fromLatin1(mobile), user};
        };
        // Deliberately out of order and in mixed case. A plain comparison by character code would
        // put "Arun" before "arjun", since capitals sort first, whereas the expected order has id
        // 4 ahead of id 2.
        const QList<ContactFecthListData> rows{
            contact("3", "zoya", "9000000003", true), contact("1", "Me", "9000000001", true),
            contact("2", "Arun", "9000000002", false), contact("4", "arjun", "9000000004", true)};
        const auto ids = [](const QList<ContactFecthListData> &list) {
            QStringList out;
            for (const ContactFecthListData &c : list) {
                out << c.id.value_or(QString());
            }
            return out;
        };
        // Sorted by name whatever its case, the own entry left out.
        QCOMPARE(ids(LocalDbProvider::filterRows(rows, false, QString(), QStringLiteral("1"))),
                 (QStringList{"4", "2", "3"}));
        // The flag keeps only the contacts marked as users, so Arun (id 2) drops out; the own
        // entry, id 1, is a user but is still left out.
        QCOMPARE(ids(LocalDbProvider::filterRows(rows, true, QString(), QStringLiteral("1"))),
                 (QStringList{"4", "3"}));
        // The blanks around the query are dropped and its case is ignored, so it matches arjun and
        // Arun. No own id is given here, and "Me" is missing simply because it does not contain
        // "ar".
        QCOMPARE(ids(LocalDbProvider::filterRows(rows, false, QStringLiteral(" AR "), {})),
                 (QStringList{"4", "2"}));
        LocalDbProvider provider;
        // A newly built provider has to answer both calls with an empty list.
        QVERIFY(provider.fetchContacts().isEmpty());
        QVERIFY(provider.filterContacts(false, QStringLiteral("a"), {}).isEmpty());
    }

    // The party card: the initial, the number line and the avatar colour taken from the
    // number's digits.
    void contactPhoto_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("numberLine");
        QTest::addColumn<QString>("colour");
        QTest::newRow("no number: the first colour") << "Ravi"
                                                     << ""
                                                     << "R"
                                                     << "0000000000"
                                                     << "#f44336";
        QTest::newRow("no name: the whole number") << ""
                                                   << "1"
                                                   << "1"
                                                   << "1"
                                                   << "#673ab7";
        // The digits 0, 0 and 1 give the same colour as the plain "1" above, while the number line
        // keeps the text exactly as it was entered.
        QTest::newRow("only the digits count") << "Meena"
                                               << "+0-0 1"
                                               << "M"
                                               << "+0-0 1"
                                               << "#673ab7";
    }
    void contactPhoto() {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, initial);
        QFETCH(QString, numberLine);
        QFETCH(QString, colour);
        ContactPhoto card(name, number, std::nullopt, nullptr, {});
        QCOMPARE(card.initial(), initial);
        QCOMPARE(card.numberLine(), numberLine);
        // QColor::name() returns lower-case #rrggbb, so the expected colours have to be written
        // that way.
        QCOMPARE(card.avatarColor().name(), colour);
    }
};

QTEST_MAIN(PartyRulesTest)
#include "test_party_rules.moc"
