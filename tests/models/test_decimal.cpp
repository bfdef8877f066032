/*
 * Checks an exact decimal type used for money: reading text, arithmetic, comparison, the form a
 * result carries, and the change to an approximate double once a whole part outgrows 64 bits. The
 * text rows are read as UTF-16 first, and the ones that parse are read again as UTF-8, with the
 * same result expected. The other slots build values from literals, whole numbers and doubles and
 * compare the printed text, so that a lost digit or a dropped trailing zero shows up. The slots
 * share no state and can run in any order.
 */
#include <QTest>

#include "models/rules/Decimal.h"

// addColumn and QFETCH handle column types through Qt's meta-type system, so the optional is
// declared to it before a table uses it.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Call this with literals that are known to parse. The optional is dereferenced without a check,
// which is undefined when it is empty.
Decimal dec(const char *text) {
    return *Decimal::parse(std::string_view(text));
}

}  // namespace

// Qt Test runs the private slots by itself. A slot whose name ends in _data is not a test: it
// fills the table for the slot of the same name without the suffix, which then runs once per row.
class DecimalTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("expected");  // exact text, or none
        const std::optional<QString> none;
        QTest::newRow("paise kept") << "149.90" << std::optional<QString>("149.90");
        QTest::newRow("white space") << " \t12 \n" << std::optional<QString>("12");
        // Written as a UTF-16 literal so that U+00A0 does not depend on the compiler's narrow
        // character set.
        QTest::newRow("no-break space")
            << QStringLiteral("\u00a012.5\u00a0") << std::optional<QString>("12.5");
        QTest::newRow("negative") << "-0.05" << std::optional<QString>("-0.05");
        QTest::newRow("plus sign") << "+5" << std::optional<QString>("5");
        QTest::newRow("bare fraction") << ".5" << std::optional<QString>("0.5");
        QTest::newRow("trailing point") << "5." << std::optional<QString>("5");
        QTest::newRow("exponent") << "1e3" << std::optional<QString>("1000");
        QTest::newRow("negative exponent") << "1.5E-2" << std::optional<QString>("0.015");
        // This is 2^63 - 1, the largest qint64, and it still prints digit for digit.
        QTest::newRow("largest") << "9223372036854775807"
                                 << std::optional<QString>("9223372036854775807");
        // The input has 19 fraction digits and 18 are kept. The dropped 9 rounds the last kept
        // digit up, so ...5678|9 becomes ...5679.
        QTest::newRow("too many fraction digits")
            << "0.1234567890123456789" << std::optional<QString>("0.123456789012345679");
        // Twenty nines do not fit in 64 bits, so the value falls back to its nearest double, which
        // prints as 1e+20.
        QTest::newRow("beyond the exact range")
            << "99999999999999999999" << std::optional<QString>("1e+20");
        // Past the largest double, about 1.8e308, there is nothing left to fall back to, so the
        // parse gives no value instead of infinity.
        QTest::newRow("beyond a double") << "1e400" << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("blank") << "   " << none;
        QTest::newRow("letters") << "abc" << none;
        QTest::newRow("trailing letters") << "12abc" << none;
        QTest::newRow("nan") << "NaN" << none;
        QTest::newRow("infinity") << "Infinity" << none;
        QTest::newRow("thousands comma") << "1,000" << none;
        QTest::newRow("double sign") << "--1" << none;
        QTest::newRow("bare exponent") << "1e" << none;
        QTest::newRow("point only") << "." << none;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, expected);
        const auto parsed = Decimal::parse(text);
        // QCOMPARE leaves the slot on a mismatch, so below this line parsed and expected are both
        // present or both absent and can be dereferenced together.
        QCOMPARE(parsed.has_value(), expected.has_value());
        if (parsed) {
            QCOMPARE(parsed->toString(), *expected);
            // A value read from text keeps the form Text even when it is whole, as in the "12"
            // row.
            QCOMPARE(parsed->form(), Decimal::Form::Text);
            // The UTF-8 parser agrees with the UTF-16 one.
            const QByteArray utf8 = text.toUtf8();
            // The view points into utf8, which is why the bytes are held in a named variable. In
            // the no-break space row each such space is two bytes here, where the UTF-16 text has
            // one unit.
            QCOMPARE(Decimal::parse(std::string_view(utf8.constData(), utf8.size()))->toString(),
                     *expected);
        }
    }

    void moneyIsExact() {
        // The sums that go wrong in binary floating point.
        QCOMPARE((dec("0.1") + dec("0.2")).toString(), QStringLiteral("0.3"));
        QVERIFY(dec("0.1") + dec("0.2") == dec("0.3"));
        // The product keeps two fraction digits: 449.70, not 449.7.
        QCOMPARE((dec("149.90") * Decimal::fromWhole(3)).toString(), QStringLiteral("449.70"));
        QCOMPARE((dec("100.00") - dec("0.01")).toString(), QStringLiteral("99.99"));
        // Halves round away from zero: 2.345 gives 2.35, where rounding to even would give 2.34,
        // and -2.345 gives -2.35. The double nearest to 1.005 lies just below it, so rounding
        // through a double would give 1.00.
        QCOMPARE(dec("1.005").rounded(2).toString(), QStringLiteral("1.01"));
        QCOMPARE(dec("2.345").rounded(2).toString(), QStringLiteral("2.35"));
        QCOMPARE(dec("-2.345").rounded(2).toString(), QStringLiteral("-2.35"));
        QCOMPARE(dec("2.344").rounded(2).toString(), QStringLiteral("2.34"));
        QCOMPARE(dec("7").rounded(2).toString(), QStringLiteral("7.00"));
        // Truncation goes toward zero; rounding down would give -13.
        QCOMPARE(dec("-12.7").truncated(), qint64(-12));
        QCOMPARE(dec("149.90").toDouble(), 149.9);
    }

    void comparesByValue() {
        // Equality ignores both the number of fraction digits and the form, so 18 from a whole
        // number equals 18.00 from text.
        QVERIFY(Decimal::fromWhole(18) == dec("18.00"));
        QVERIFY(*Decimal::fromDouble(18.0) == Decimal::fromWhole(18));
        QVERIFY(dec("2.5") < dec("2.50001"));
        QVERIFY(dec("-1") < Decimal());
    }

    void formsFollowTheSource() {
        QCOMPARE(Decimal::fromWhole(18).form(), Decimal::Form::WholeNumber);
        const auto fromDouble = Decimal::fromDouble(149.9);
        // The double nearest to 149.9 is not exactly 149.9. The short decimal is expected back,
        // not the long binary expansion.
        QCOMPARE(fromDouble->toString(), QStringLiteral("149.9"));
        QCOMPARE(fromDouble->form(), Decimal::Form::Fraction);
        QCOMPARE(Decimal::fromDouble(1e-7)->toString(), QStringLiteral("0.0000001"));
        // Whole plus whole stays whole; anything with a fraction does not.
        QCOMPARE((Decimal::fromWhole(2) + Decimal::fromWhole(3)).form(),
                 Decimal::Form::WholeNumber);
        // A whole number plus a Text value gives Fraction; the Text form does not carry over to a
        // sum.
        QCOMPARE((Decimal::fromWhole(2) + dec("0.5")).form(), Decimal::Form::Fraction);
    }

    // A whole part beyond 64 bits is held as its double rather than cut to the bound.
    void beyondTheExactRange() {
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        const Decimal big = *Decimal::fromDouble(1e19);
        QVERIFY(big.isApproximate());
        QCOMPARE(big.toDouble(), 1e19);
        QCOMPARE(big.toString(), QStringLiteral("1e+19"));
        QCOMPARE(big.units(), kMax);
        QCOMPARE(big.truncated(), kMax);
        QVERIFY(!Decimal::fromWhole(kMax).isApproximate());
        QVERIFY(!Decimal::fromDouble(qInf()) && !Decimal::fromDouble(qQNaN()));
        // This tells a number too large for a double from text that is no number. 1e19 is in
        // neither group: it can still be held approximately.
        QVERIFY(Decimal::isTooLargeText("1e400") && Decimal::isTooLargeText(" -1E400 "));
        QVERIFY(!Decimal::isTooLargeText("abc") && !Decimal::isTooLargeText("1e19"));
        // A text far too long for the exact range that is small after all reads exactly.
        const auto small = Decimal::parse(std::string_view("1" + std::string(40, '0') + "e-38"));
        // 1 followed by 40 zeros is 10^40, and the exponent -38 brings it down to 10^2. The range
        // therefore has to be judged after the exponent is applied, not by counting digits.
        QVERIFY(small && !small->isApproximate());
        QCOMPARE(small->toString(), QStringLiteral("100"));

        // Ordered beyond every exact value, on the side of its sign.
        QVERIFY(big > Decimal::fromWhole(kMax));
        QVERIFY(-big < Decimal::fromWhole(std::numeric_limits<qint64>::min()));
        QVERIFY(big < *Decimal::fromDouble(1e20));
        QVERIFY(big == *Decimal::fromDouble(1e19));

        // Arithmetic runs in doubles and is exact again once the result fits.
        QCOMPARE((big + dec("0.5")).toDouble(), 1e19);
        // 5e18 is below the bound of about 9.22e18, so the product returns to the exact form.
        const Decimal half = big * dec("0.5");
        QVERIFY(!half.isApproximate());
        QCOMPARE(half.toString(), QStringLiteral("5000000000000000000"));
        QVERIFY((big - big).isZero());
        const Decimal huge = *Decimal::fromDouble(1e308);
        // The true product, 1e616, is past the largest double; the result stops at that maximum
        // and does not become infinite.
        QCOMPARE((huge * huge).toDouble(), std::numeric_limits<double>::max());
        QCOMPARE(huge.rounded(2).toDouble(), 1e308);

        // An exact sum past the bound becomes approximate and keeps its kind.
        const Decimal over = Decimal::fromWhole(kMax) + Decimal::fromWhole(1);
        QVERIFY(over.isApproximate());
        // 2^63 is a power of two, so a double holds this sum without error.
        QCOMPARE(over.toDouble(), 9223372036854775808.0);
        QCOMPARE(over.form(), Decimal::Form::WholeNumber);
    }

    void extremesDoNotWrap() {
        const Decimal big = Decimal::fromWhole(std::numeric_limits<qint64>::max());
        // The units stop at the bound; a plain 64-bit addition would wrap round to the most
        // negative value.
        QCOMPARE((big + Decimal::fromWhole(1)).units(), std::numeric_limits<qint64>::max());
        // A product too fine for 64 bits gives up its last digits, not its magnitude.
        const Decimal product = dec("123456789.123456789") * dec("987654321.987654321");
        QCOMPARE(product.truncated(), qint64(121932631356500531));
        // The smallest qint64 has no positive counterpart, so printing cannot simply negate it and
        // put a minus sign in front.
        QCOMPARE(Decimal::fromUnits(std::numeric_limits<qint64>::min(), 0).toString(),
                 QStringLiteral("-9223372036854775808"));
    }
};

QTEST_GUILESS_MAIN(DecimalTest)
#include "test_decimal.moc"
