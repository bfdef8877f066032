/*
 * Checks the input formatters and the casing helpers as plain functions, with no field or window.
 * A formatter takes the value before an edit and the value after it, and returns the value the
 * field is to hold; the tests compare that result's text, cursor and composing range. Most cases
 * are tables: a slot ending in _data fills the rows, and the slot of the same name reads them with
 * QFETCH, so the column names and types must agree between the two.
 */
#include <QTest>

#include "components/DecimalInputFormatter.h"
#include "components/FirstLetterCapitalFormatter.h"
#include "components/StringCasingExtension.h"
#include "components/UpperCaseTextFormatter.h"

Q_DECLARE_METATYPE(TextEditingValue)

class FormattersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Typing one character more into a field that held "old".
    void decimalEdits_data() {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("one decimal") << "12."
                                     << "12.5" << true;
        QTest::newRow("two decimals") << "12.5"
                                      << "12.50" << true;
        // The third digit after the point is the first one refused, so the field stays at "12.50".
        QTest::newRow("three decimals") << "12.50"
                                        << "12.505" << false;
        QTest::newRow("second point") << "1.2"
                                      << "1.2.3" << false;
        QTest::newRow("minus") << ""
                               << "-5" << false;
        QTest::newRow("letter") << "12"
                                << "12a" << false;
        QTest::newRow("blank") << "12"
                               << "12 " << false;
        // U+0967 is the Devanagari digit one. QChar::isDigit accepts it, so a check built on that
        // would let it in; an amount takes ASCII digits alone.
        QTest::newRow("other script digit") << "1" << QString::fromUtf8("1\u0967") << false;
        QTest::newRow("leading point") << ""
                                       << ".5" << true;
        // Texts that are not finished amounts must pass, or the rest could not be typed: "5."
        // comes before "5.5", and "." before ".5".
        QTest::newRow("trailing point") << "5"
                                        << "5." << true;
        QTest::newRow("lone point") << ""
                                    << "." << true;
        QTest::newRow("cleared") << "12.50"
                                 << "" << true;
        // In a regular expression, $ also matches just before a final line break, so a pattern
        // that ends with it would accept this text.
        QTest::newRow("final line break") << "12.5"
                                          << "12.5\n"
                                          << false;
        QTest::newRow("line break alone") << ""
                                          << "\n"
                                          << false;
        QTest::newRow("line break inside") << "1"
                                           << "1\n2" << false;
    }
    void decimalEdits() {
        QFETCH(QString, old);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // Both cursors stand at the end of their text, where typing or deleting the last character
        // leaves them.
        const TextEditingValue before = TextEditingValue::withCursor(old, int(old.size()));
        const TextEditingValue after = TextEditingValue::withCursor(typed, int(typed.size()));
        const TextEditingValue taken = DecimalInputFormatter().formatEditUpdate(before, after);
        // A refusal gives back the old value whole, cursor included; an accepted edit passes
        // through unchanged.
        QCOMPARE(taken, accepted ? after : before);
    }

    // A pasted amount with grouping commas enters as its digits, the cursor kept among them;
    // what is left must still be an amount.
    void decimalDropsGroupingCommas_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("shownCursor");
        QTest::newRow("thousand") << "1,000" << 5 << "1000" << 4;
        // The cursor moves left by one for each comma before it: 11 with two commas before it
        // gives 9.
        QTest::newRow("lakh with paise") << "1,00,000.50" << 11 << "100000.50" << 9;
        // Only the first comma lies before position 3, so the cursor moves to 2; the second comma
        // goes without moving it.
        QTest::newRow("cursor inside") << "1,0,00" << 3 << "1000" << 2;
        QTest::newRow("comma alone") << "," << 1 << "" << 0;
        // Without its comma the text is "1000.505", which still has three decimals, so the field
        // falls back to the empty value it held.
        QTest::newRow("three decimals still refused") << "1,000.505" << 9 << "" << 0;
        QTest::newRow("a letter still refused") << "1,000a" << 6 << "" << 0;
    }
    void decimalDropsGroupingCommas() {
        QFETCH(QString, pasted);
        QFETCH(int, cursor);
        QFETCH(QString, shown);
        QFETCH(int, shownCursor);
        const TextEditingValue taken =
            DecimalInputFormatter().formatEditUpdate(TextEditingValue::withCursor(QString(), 0),
                                                     TextEditingValue::withCursor(pasted, cursor));
        QCOMPARE(taken, TextEditingValue::withCursor(shown, shownCursor));
    }

    void upperCaseKeepsTheCursorAndDropsComposing() {
        // The cursor stands at 4 with a composing range from 2 to 4. The cursor must survive the
        // change of case, while the range is reset to -1, meaning none.
        const TextEditingValue typed{QStringLiteral("27abcde1234f1z5"), 4, 4, 2, 4};
        const TextEditingValue taken =
            UpperCaseTextFormatter().formatEditUpdate(TextEditingValue(), typed);
        QCOMPARE(taken.text, QStringLiteral("27ABCDE1234F1Z5"));
        QCOMPARE(taken.selectionBase, 4);
        QCOMPARE(taken.selectionExtent, 4);
        QCOMPARE(taken.composingStart, -1);
        QCOMPARE(taken.composingEnd, -1);
    }

    void firstLetterCapital_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mixed case") << "pANEER tikka"
                                    << "Paneer Tikka";
        // Blanks are kept one for one, so the text keeps its length and the cursor its place.
        // StringCasingExtension::toTitleCase below folds them instead.
        QTest::newRow("two blanks kept") << "a  b"
                                         << "A  B";
        QTest::newRow("leading blank") << " dal"
                                       << " Dal";
        QTest::newRow("empty") << ""
                               << "";
    }
    void firstLetterCapital() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // The cursor comes back as 2 in each row, even for the empty text, where it lies past the
        // end.
        const TextEditingValue value{typed, 2, 2, 0, 1};
        const TextEditingValue taken =
            FirstLetterCapitalFormatter().formatEditUpdate(TextEditingValue(), value);
        QCOMPARE(taken.text, shown);
        QCOMPARE(taken.selectionBase, 2);
        // For an empty text the test leaves open what becomes of the composing range.
        if (!typed.isEmpty()) {
            QCOMPARE(taken.composingStart, -1);
        }
    }

    void casing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("titleCase");
        QTest::addColumn<QString>("capitalized");
        // Title case folds each run of blanks into one; toCapitalized keeps the blanks and raises
        // the first character alone.
        QTest::newRow("runs of blanks") << "samsung   galaxy  s21"
                                        << "Samsung Galaxy S21"
                                        << "Samsung   galaxy  s21";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        // The first character is a blank, so toCapitalized finds nothing to raise and the x stays
        // small.
        QTest::newRow("leading blank") << " x"
                                       << " X"
                                       << " x";
        // A run at the end is folded to one blank, not trimmed away.
        QTest::newRow("trailing blanks") << "ab   "
                                         << "Ab "
                                         << "Ab   ";
        QTest::newRow("all capitals") << "WINDOWS"
                                      << "Windows"
                                      << "Windows";
        // Only a blank starts a new word, so the b after a tab stays small.
        QTest::newRow("tab is not a blank") << "a\tb"
                                            << "A\tb"
                                            << "A\tb";
    }
    void casing() {
        QFETCH(QString, text);
        QFETCH(QString, titleCase);
        QFETCH(QString, capitalized);
        QCOMPARE(StringCasingExtension::toTitleCase(text), titleCase);
        QCOMPARE(StringCasingExtension::toCapitalized(text), capitalized);
    }
};

QTEST_GUILESS_MAIN(FormattersTest)
#include "test_formatters.moc"
