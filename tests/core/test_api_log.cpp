/*
 * Compares the log text ApiLog makes of a JSON value with a slow reference: a full redacted copy,
 * written out and then cut at 4000 characters. A table of documents is put through both, and the
 * two texts must be equal. Two further tests check that a very large value is logged quickly and
 * that plain body text is cut at the same length. The reference asks ApiLog::isSecretKey itself,
 * so the comparison covers where hiding and cutting happen, not which keys count as secret.
 */
#include <QElapsedTimer>
#include <QTest>

#include "core/gateway/ApiLog.h"
#include "models/rules/JsonInstances.h"

using nlohmann::ordered_json;

namespace {

// What a log line must read: the whole value with its secrets replaced, written out
// and only then cut. The gateway may not take this road (it copies everything), but
// it must arrive at the same text.
ordered_json redactedWhole(const ordered_json &value, int depth) {
    // The root has depth 0, so values down to depth 32 are copied and whatever lies at depth 33
    // becomes "...", even a plain number. The row with 40 nested lists therefore reads as 33
    // opening brackets, then "...".
    if (depth > 32) {
        return "...";
    }
    if (value.is_object()) {
        ordered_json copy = ordered_json::object();
        for (const auto &[key, item] : value.items()) {
            // A null under a secret key stays null. Other values there are replaced whole, lists
            // and objects included, so nothing below them is visited.
            copy[key] = ApiLog::isSecretKey(QString::fromStdString(key)) && !item.is_null()
                            ? ordered_json("<hidden>")
                            : redactedWhole(item, depth + 1);
        }
        return copy;
    }
    if (value.is_array()) {
        ordered_json copy = ordered_json::array();
        for (const auto &item : value) {
            copy.push_back(redactedWhole(item, depth + 1));
        }
        return copy;
    }
    return value;
}

QString expectedLine(const ordered_json &value) {
    QString text = QString::fromStdString(redactedWhole(value, 0).dump());
    // QString counts UTF-16 units, so an emoji counts as two and the cut may split it.
    // ApiLog::text has to split it at the same place.
    if (text.size() > 4000) {
        text = text.left(4000) + QLatin1String("...");
    }
    return text;
}

QByteArray repeated(const QByteArray &piece, int times) {
    return piece.repeated(times);
}

QByteArray quoted(const QByteArray &text) {
    return '"' + text + '"';
}

QByteArray nested(const char *open, const char *close, int depth) {
    return QByteArray(open).repeated(depth) + "1" + QByteArray(close).repeated(depth);
}

}  // namespace

class ApiLogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textIsTheCutOfTheWholeRedactedValue_data() {
        QTest::addColumn<QByteArray>("json");

        QTest::newRow("secrets at every depth")
            << QByteArray(R"({"mobile_no":"98","otp":"1","fcm":null,"nested":{"session_token":)") +
                   R"("S","list":[{"Password":"p","account_no":7}],"accountNumber":"9"}})";
        QTest::newRow("escapes and scripts")
            << QByteArray("{\"a\":\"quote \\\" slash \\\\ line \\n bell \\u0007 é ✓ गली 😀\"}");
        QTest::newRow("numbers keep their form")
            << QByteArray(R"([18.0,5,-0.5,1e300,12345678901234567890,true,false,null,{},[]])");
        QTest::newRow("deep lists") << nested("[", "]", 40);
        QTest::newRow("deep objects") << nested(R"({"a":)", "}", 40);
        // A text of n characters writes n + 2: the lines around the limit.
        for (const int n : {3997, 3998, 3999, 4000}) {
            // With n = 3998 the text is exactly 4000 long and stays whole; with 3999 it is 4001
            // and is cut.
            QTest::addRow("text of %d", n) << quoted(repeated("x", n));
        }
        QTest::newRow("long text") << quoted(repeated("x", 200000));
        QTest::newRow("long text of three-byte characters")
            << quoted(repeated("\xE0\xA4\x97", 20000));
        // The quote and 3990 letters leave room for nine more characters. Counted in bytes, the
        // limit would fall too early, since each of these takes two.
        QTest::newRow("two-byte characters across the limit")
            << quoted(repeated("a", 3990) + repeated("\xC3\xA9", 40));
        QTest::newRow("long text of emoji") << quoted(repeated("\xF0\x9F\x98\x80", 5000));
        // Each pair is written as eight characters, so the cut falls between the backslash and the
        // quote of the 500th pair.
        QTest::newRow("long text of escapes") << quoted(repeated("\\u0001\\u0022", 3000));
        QTest::newRow("long key") << "{" + quoted(repeated("k", 9000)) + ":1}";
        // The secret shrinks to "<hidden>", so the line stays under the limit and "after" must
        // still show.
        QTest::newRow("long secret, then more")
            << R"({"token":)" + quoted(repeated("s", 90000)) + R"(,"after":"shown"})";
        QTest::newRow("many rows with secrets")
            << "[" + repeated(R"({"n":1.5,"otp":"77","name":"Chai"},)", 5000) + "0]";
        QTest::newRow("rows past a long first value")
            << R"({"note":)" + quoted(repeated("n", 3990)) + R"(,"rows":[)" +
                   repeated(R"({"password":"p"},)", 100) + "0]}";
    }

    void textIsTheCutOfTheWholeRedactedValue() {
        QFETCH(QByteArray, json);
        const ordered_json value = ordered_json::parse(json.toStdString());
        QCOMPARE(ApiLog::text(value), expectedLine(value));
    }

    // A reply of tens of megabytes is logged by its first few thousand characters,
    // never written out whole first.
    void aHugeValueCostsNoMoreThanItsPrefix() {
        ordered_json value = ordered_json::object();
        value["otp"] = "123456";
        value["note"] = std::string(64 * 1024 * 1024, 'x');
        ordered_json rows = ordered_json::array();
        for (int n = 0; n < 100000; ++n) {
            rows.push_back({{"n", n}, {"password", "p"}});
        }
        value["rows"] = std::move(rows);

        // The clock starts after the value is built, so it measures ApiLog::text alone.
        QElapsedTimer clock;
        clock.start();
        const QString line = ApiLog::text(value);
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(line.size(), 4003);
        const QLatin1String start("{\"otp\":\"<hidden>\",\"note\":\"xxx");
        QVERIFY(line.startsWith(start));
        QVERIFY2(elapsed < 200, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
    }

    void bodyTextIsCut() {
        QCOMPARE(ApiLog::body(QStringLiteral("short")), QStringLiteral("short"));
        const QString line = ApiLog::body(QString(100000, QLatin1Char('h')));
        QCOMPARE(line, QString(4000, QLatin1Char('h')) + QLatin1String("..."));
    }
};

QTEST_GUILESS_MAIN(ApiLogTest)
#include "test_api_log.moc"
