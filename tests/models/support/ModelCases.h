#pragma once

#include <QFile>
#include <QString>
#include <QTest>

#include <optional>

#include "models/rules/Json.h"

// Shared by the record tests: fixture replies, a comparison that minds key order and
// number kinds, and one table shape for the cases that must fail or convert.
namespace cases {

// A fixture below TANDIRO_FIXTURES ("bills/bill_details.json"); none when missing or broken.
std::optional<rules::Json> loadFixture(const QString &relative);
bool fixtureExists(const QString &relative);

// Empty when identical (same keys in the same order, same kinds: 18 is not 18.0), else the
// path of the first difference and both sides.
QString difference(const rules::Json &expected, const rules::Json &actual,
                   const QString &path = QString());

// `value` set at a JSON pointer ("/data/bills/0/qty"); the value "<absent>" removes the key.
// Several patches are separated by "|" in both texts.
rules::Json patched(rules::Json json, const QString &pointer, const QString &value);

// Columns of a case table: where to patch the fixture and with what, then either the key
// the read must fail at, or what toJson writes at a pointer ("<absent>": key not written).
void addColumns();
void failsAt(const char *name, const char *pointer, const QString &value, const char *errorKey);
void readsAs(const char *name, const char *pointer, const QString &value, const char *outPointer,
             const QString &written);
// `text` as a JSON text literal, for values that are texts holding JSON.
QString quoted(const char *text);

// Reads `fixture` with T, writes it back and compares with the fixture, or with
// "<fixture>.written.json" where the record changes the reply's shape (joined, dropped or
// reordered keys); the written form must then read and write back to itself, unless
// `rereads` is false (a written bill row carries its prefix twice: alone and joined).
template <class T>
void checkRoundTrip(const QString &fixture, bool rereads = true) {
    const auto reply = loadFixture(fixture);
    QVERIFY2(reply, qPrintable(fixture));
    const auto read = T::fromJson(*reply);
    QVERIFY2(read.ok(), qPrintable(read.errorText()));
    QString goldenName = fixture;
    goldenName.replace(QStringLiteral(".json"), QStringLiteral(".written.json"));
    const bool hasGolden = fixtureExists(goldenName);
    const auto golden = hasGolden ? loadFixture(goldenName) : reply;
    QVERIFY2(golden, qPrintable(goldenName));
    const QString diff = difference(*golden, read->toJson());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    if (hasGolden && rereads) {
        const auto again = T::fromJson(*golden);
        QVERIFY2(again.ok(), qPrintable(again.errorText()));
        const QString second = difference(*golden, again->toJson());
        QVERIFY2(second.isEmpty(), qPrintable(second));
    }
}

// Runs the current row of a table made with addColumns() against `fixture`.
template <class T>
void runCase(const QString &fixture) {
    QFETCH(QString, pointer);
    QFETCH(QString, value);
    QFETCH(QString, errorKey);
    QFETCH(QString, outPointer);
    QFETCH(QString, written);
    const auto base = loadFixture(fixture);
    QVERIFY2(base, qPrintable(fixture));
    const auto read = T::fromJson(patched(*base, pointer, value));
    if (!errorKey.isEmpty()) {
        QVERIFY2(!read.ok(), "the reply was read");
        QCOMPARE(read.error().key(), errorKey);
        QVERIFY(read.errorText().startsWith(errorKey + QStringLiteral(": ")));
        return;
    }
    QVERIFY2(read.ok(), qPrintable(read.errorText()));
    const rules::Json out = read->toJson();
    const rules::Json::json_pointer at(outPointer.toStdString());
    if (written == QLatin1String("<absent>")) {
        QVERIFY2(!out.contains(at), "the key was written");
        return;
    }
    QVERIFY2(out.contains(at), "the key was not written");
    QCOMPARE(QString::fromStdString(rules::dump(out.at(at))), written);
}

}  // namespace cases
