/*
 * Sends decimals, whole numbers and texts through PackedDecimal, PackedWhole and TextRef and
 * compares what comes out with the plain value that went in. Decimals enter as JSON text, through
 * rules::decode and DecimalFromText, and leave through decimalToJson, so reading, packing and
 * writing are checked together. Texts go through a pool that the text tests share, and one of them
 * empties it, so no test may count on a text pooled by another.
 */
#include <QTest>

#include <limits>

#include "models/rules/Packed.h"
#include "models/rules/Rules.h"

using rules::PackedDecimal;
using rules::PackedWhole;
using rules::TextRef;

// The packed fields of the big lists hold what std::optional held, to the bit: a decimal
// keeps its units, scale and form (so it is written back as it came), a whole number its
// whole range, a text the difference between none and empty.
class PackedTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls a _data method first and then runs the test of the same name once for each row.
    void decimalsComeBackAsHeld_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("paise") << "149.90";
        QTest::newRow("whole number") << "18";
        QTest::newRow("fraction form") << "18.0";
        QTest::newRow("negative") << "-0.05";
        QTest::newRow("most digits") << "0.123456789012345678";
        // This row and the next are the two ends of the qint64 range. A packed form that gave up
        // one 64-bit value to mark none could lose one of them.
        QTest::newRow("largest") << "9223372036854775807";
        QTest::newRow("smallest") << "-9223372036854775808";
        // 1e20 is above the largest qint64, about 9.2e18, so it cannot be held as a plain 64-bit
        // whole number.
        QTest::newRow("beyond the exact range") << "1e20";
        QTest::newRow("beyond, negative") << "-3.5e30";
        QTest::newRow("decimal text") << "\"450.00\"";
    }
    void decimalsComeBackAsHeld() {
        QFETCH(QString, json);
        const auto value = rules::decode(json.toUtf8());
        QVERIFY(value);
        std::optional<Decimal> read;
        rules::ReadError error;
        QVERIFY(rules::DecimalFromText::read(*value, read, error));
        QVERIFY(read);
        const PackedDecimal packed(read);
        QVERIFY(packed.has_value());
        const Decimal back = *packed;
        // The parts are compared one by one because == on decimals goes by value: it takes 18 and
        // 18.00 as equal and would not notice a lost scale.
        QCOMPARE(back.units(), read->units());
        QCOMPARE(back.scale(), read->scale());
        QCOMPARE(back.form(), read->form());
        QCOMPARE(back.isApproximate(), read->isApproximate());
        QCOMPARE(back.toString(), read->toString());
        QCOMPARE(QString::fromStdString(rules::dump(rules::decimalToJson(back))),
                 QString::fromStdString(rules::dump(rules::decimalToJson(*read))));
        // Packing the unpacked value again must give the same packed form, which sameAs checks
        // more strictly than ==.
        QVERIFY(packed.sameAs(PackedDecimal(back)));
        QCOMPARE(packed, PackedDecimal(read));
    }

    void decimalsCompareAsDecimalsDo() {
        const PackedDecimal whole(Decimal::fromWhole(18));
        const PackedDecimal fraction(Decimal::parse(std::string_view("18.00")));
        QVERIFY(whole == fraction);  // by value, as Decimal compares
        // sameAs looks at how the number is held, so 18 and 18.00 differ here though they are
        // equal above.
        QVERIFY(!whole.sameAs(fraction));
        QVERIFY(PackedDecimal() == std::nullopt);
        QVERIFY(!(PackedDecimal() == whole));
        QCOMPARE(whole->toString(), QStringLiteral("18"));
        QCOMPARE(PackedDecimal().value_or(Decimal::fromWhole(5)), Decimal::fromWhole(5));
    }

    void wholesKeepTheirRange() {
        // Zero, -1 and both limits are the values most easily mistaken for a mark of none, so each
        // must still count as held.
        for (const qint64 value : {qint64(0), qint64(-1), std::numeric_limits<qint64>::min(),
                                   std::numeric_limits<qint64>::max()}) {
            const PackedWhole packed(value);
            QVERIFY(packed.has_value());
            QCOMPARE(*packed, value);
            QVERIFY(packed == value);
            QCOMPARE(packed.toOptional(), std::optional<qint64>(value));
        }
        PackedWhole none;
        // None must not equal 0, or a missing number could not be told from a real zero.
        QVERIFY(!none && none == std::nullopt && !(none == 0));
        QCOMPARE(none.value_or(7), qint64(7));
        none = std::optional<qint64>(3);
        QVERIFY(none == std::optional<qint64>(3));
        none.reset();
        QCOMPARE(none.toOptional(), std::optional<qint64>());
    }

    void textsShareOneCopyAndTellNoneFromEmpty() {
        const TextRef none;
        // Even a default-made QString counts as a held, empty text; only a TextRef made without a
        // text is none.
        const TextRef empty{QString()};
        QVERIFY(!none.has_value() && empty.has_value());
        QVERIFY(none == std::nullopt && !(empty == std::nullopt));
        QCOMPARE(empty.toOptional(), std::optional<QString>(QString()));
        QCOMPARE(QString::fromStdString(rules::dump(rules::PooledText::write(none))),
                 QStringLiteral("null"));
        QCOMPARE(QString::fromStdString(rules::dump(rules::PooledText::write(empty))),
                 QStringLiteral("\"\""));

        // One copy per text read; a text assigned is a copy of its own.
        const TextRef a = TextRef::pooled("Bag");
        const TextRef b = TextRef::pooled("Bag");
        QCOMPARE(a.identity(), b.identity());
        TextRef edited = b;
        // edited starts out sharing its text with b. The assignment has to give it a text of its
        // own, or b would turn into "Bags" as well.
        edited = *edited + QStringLiteral("s");
        QCOMPARE(*edited, QStringLiteral("Bags"));
        QCOMPARE(*b, QStringLiteral("Bag"));
        QVERIFY(edited.identity() != b.identity());
        QVERIFY(a == QLatin1StringView("Bag") && a == QStringLiteral("Bag"));

        // Long texts are made as they come, but compare by their characters.
        const std::string longText(300, 'x');
        const TextRef first = TextRef::pooled(longText);
        const TextRef second = TextRef::pooled(longText);
        QVERIFY(first.identity() != second.identity());
        QVERIFY(first == second);
        QCOMPARE(first->size(), 300);
    }

    // A text a pool gave out outlives the pool's own copy.
    void pooledTextsOutliveThePool() {
        TextRef kept = TextRef::pooled("Carton");
        TextRef::clearPool();
        QCOMPARE(*kept, QStringLiteral("Carton"));
        // kept still holds the first copy, so the identities of two live texts are compared, and
        // the emptied pool must have made a new one.
        QVERIFY(TextRef::pooled("Carton").identity() != kept.identity());
    }
};

QTEST_GUILESS_MAIN(PackedTest)
#include "test_packed.moc"
