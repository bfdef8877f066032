/*
 * Checks that payment accounts are read from replies whose values come in mixed kinds, where a
 * value that does not fit becomes none instead of failing the reply. The four converters of
 * PaymentMethodModel are tested alone first, then whole accounts, whose type is put in capitals
 * and whose missing identifier is filled in from the type, then replies of odd shape. Inputs are
 * written as JSON text and results are compared as compact JSON text, so none shows up as null.
 */
#include <QTest>

#include "models/PaymentMethodModel.h"
#include "support/ModelCases.h"
#include "support/ReplyFixtures.h"

using namespace replyfixtures;
using rules::Json;

class PaymentAccountsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixturesReadAndWriteBack_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("payment methods") << "payment_accounts/payment_methods.json";
        QTest::newRow("bank accounts") << "payment_accounts/bank_accounts.json";
    }
    // Payment methods and bank accounts are two replies of one shape, so the same model must read
    // both and write both back.
    void fixturesReadAndWriteBack() {
        QFETCH(QString, path);
        cases::checkRoundTrip<PaymentMethodModel>(path);
    }

    // converter, value, what it gives as JSON (null for none).
    void converters_data() {
        QTest::addColumn<QString>("converter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("result");
        // The values go in the order of the columns above. A converter name that converters() does
        // not list ends up in its last branch, _asBool.
        auto row = [](const char *name, const char *conv, const char *value, const char *result) {
            QTest::newRow(name) << conv << value << result;
        };
        row("int whole", "_asInt", "4", "4");
        // Blanks around a number sent as text are ignored, so " 4 " gives 4.
        row("int text", "_asInt", R"(" 4 ")", "4");
        row("int signed text", "_asInt", R"("-4")", "-4");
        // A number with a decimal point is not taken as whole, even when nothing is lost: 4.0
        // gives none, not 4.
        row("int fraction", "_asInt", "4.0", "null");
        row("int fraction text", "_asInt", R"("4.5")", "null");
        row("int flag", "_asInt", "true", "null");
        row("int null", "_asInt", "null", "null");
        row("str text", "_asStr", R"("HDFC")", R"("HDFC")");
        row("str whole", "_asStr", "5", R"("5")");
        // The text keeps the form of the number, so 5.0 becomes "5.0" and stays different from
        // "5".
        row("str whole real", "_asStr", "5.0", R"("5.0")");
        row("str flag", "_asStr", "false", R"("false")");
        row("str null", "_asStr", "null", "null");
        // The result is written as a real, so 5 comes out as 5.0, and "12.50" below as 12.5
        // without its last zero.
        row("double whole", "_asDouble", "5", "5.0");
        row("double text", "_asDouble", R"("12.50")", "12.5");
        row("double exponent", "_asDouble", R"("1e3")", "1000.0");
        // Grouping commas are not understood. The whole text gives none rather than the 1 before
        // the comma.
        row("double grouped text", "_asDouble", R"("1,200.50")", "null");
        row("double flag", "_asDouble", "true", "null");
        row("bool one", "_asBool", "1", "true");
        row("bool true", "_asBool", "true", "true");
        // Among texts only "1" and "true", in any letter case, mean true; others such as "yes" or
        // an empty one give false, not none. Numbers differ: anything but zero is true, as with
        // 2.5 below.
        row("bool text true any case", "_asBool", R"("TrUe")", "true");
        row("bool text one", "_asBool", R"("1")", "true");
        row("bool zero", "_asBool", "0", "false");
        row("bool zero real", "_asBool", "0.0", "false");
        row("bool other number", "_asBool", "2.5", "true");
        row("bool text zero", "_asBool", R"("0")", "false");
        row("bool text yes", "_asBool", R"("yes")", "false");
        row("bool empty text", "_asBool", R"("")", "false");
        row("bool null", "_asBool", "null", "null");
    }
    void converters() {
        QFETCH(QString, converter);
        QFETCH(QString, value);
        QFETCH(QString, result);
        const Json in = parse(value.toUtf8().constData());
        Json out;
        // A value of none becomes an empty Json, which prints as null and can be compared with the
        // result column.
        if (converter == QLatin1String("_asInt")) {
            const auto v = PaymentMethodModel::_asInt(in);
            out = v ? Json(*v) : Json();
        } else if (converter == QLatin1String("_asStr")) {
            const auto v = PaymentMethodModel::_asStr(in);
            out = v ? rules::toJson(*v) : Json();
        } else if (converter == QLatin1String("_asDouble")) {
            out = rules::decimalToJson(PaymentMethodModel::_asDouble(in));
        } else {
            const auto v = PaymentMethodModel::_asBool(in);
            out = v ? Json(*v) : Json();
        }
        QCOMPARE(compact(out), result);
    }

    void accountKind_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kind");
        QTest::newRow("lower-case bank") << R"({"type":"bank"})"
                                         << R"("BANK")"
                                         << "4";
        QTest::newRow("lower-case upi") << R"({"type":"upi"})"
                                        << R"("UPI")"
                                        << "2";
        // The identifier may come as text: "3" is read as 3 and used in place of the one the type
        // would give.
        QTest::newRow("sent identifier wins") << R"({"type":"CASH","payment_method_id":"3"})"
                                              << R"("CASH")"
                                              << "3";
        // 3.0 counts as no identifier, as in the _asInt rows, so the 3 expected here comes from
        // the type CARD.
        QTest::newRow("identifier not whole falls back")
            << R"({"type":"Card","payment_method_id":3.0})"
            << R"("CARD")"
            << "3";
        // A type that is not known is kept, in capitals, but no identifier is made up for it.
        QTest::newRow("unknown type") << R"({"type":"wallet"})"
                                      << R"("WALLET")"
                                      << "null";
        QTest::newRow("nothing") << R"({})"
                                 << "null"
                                 << "null";
    }
    void accountKind() {
        QFETCH(QString, account);
        QFETCH(QString, type);
        QFETCH(QString, kind);
        const auto read = PaymentMethodResult::fromJson(parse(account.toUtf8().constData()));
        QVERIFY(read);
        const Json written = read->toJson();
        QCOMPARE(compact(written["type"]), type);
        QCOMPARE(compact(written["payment_method_id"]), kind);
    }

    void replyShapesNeverFail() {
        const auto read = PaymentMethodModel::fromJson(parse(
            R"({"status":"true","total":3.0,"counts":[1,2],
                "data":[{"id":"31","type":"cash"},"stray",{"id":32,"current_balance":"1,200.50"}]})"));
        QVERIFY(read);
        QCOMPARE(read->status, true);
        QVERIFY(!read->total);
        QVERIFY(!read->counts);
        // The text "stray" is no account and is skipped, so two of the three elements remain and
        // id 32 moves up to index 1.
        QCOMPARE(read->data.size(), 2);
        QCOMPARE(read->data[0].id, 31);
        QCOMPARE(read->data[1].id, 32);
        // "1,200.50" has a grouping comma, so the balance is none while the rest of the account is
        // kept.
        QVERIFY(!read->data[1].current_balance);

        // Data sent as an object gives an empty list, not an error.
        const auto notList = PaymentMethodModel::fromJson(parse(R"({"data":{"id":1}})"));
        QVERIFY(notList);
        QVERIFY(notList->data.isEmpty());
    }

    void emptyAccountWritesEveryKey() {
        const Json written = PaymentMethodResult().toJson();
        // An account with nothing set still writes each of its 29 keys, as null. Adding or
        // removing a written key changes this number.
        QCOMPARE(written.size(), size_t(29));
        // The keys keep a set order and are not sorted: current_balance, for one, would come
        // before id in the alphabet.
        QCOMPARE(QString::fromStdString(written.begin().key()), QStringLiteral("id"));
        for (const auto &value : written) {
            QVERIFY(value.is_null());
        }
    }
};

QTEST_GUILESS_MAIN(PaymentAccountsTest)
#include "test_payment_accounts.moc"
