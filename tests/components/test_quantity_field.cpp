/*
 * Tests quantity entry on two levels: the plain rules that read typed text, step within bounds and
 * pad for display, and the QuantityField widget in its three kinds, Typed, Picked and Shown. The
 * widget tests call open for a field in an active window, drive it with simulated keys and clicks,
 * and read what it reports through signal spies. The window is held in m_window and dropped after
 * each test, so a field pointer is good only within the test that opened it.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "components/QuantityField.h"
#include "core/text/QuantityEntry.h"

namespace {

// The tests find the buttons and the shown label by these object names. Designated initialisers
// must follow the order in which the fields are declared.
const QuantityField::Names kNames{.minus = QStringLiteral("minus"),
                                  .quantity = QStringLiteral("qty"),
                                  .plus = QStringLiteral("plus"),
                                  .unit = QStringLiteral("unit")};

// The parse result is used without a check, so the text must be a valid decimal, as the constants
// in the tables are.
Decimal dec(const char *text) {
    return *Decimal::parse(std::string_view(text));
}

}  // namespace

class QuantityFieldTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    // Puts a new field of the given kind in a new window, replacing an earlier one. Returns null
    // if the window does not become active in time, so callers must check the result before using
    // it.
    QuantityField *open(QuantityField::Entry entry) {
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        // A second line that can take the focus, so the quantity is not the only place in the
        // window for it.
        auto *other = new QLineEdit(m_window.get());
        other->setObjectName(QStringLiteral("other"));
        layout->addWidget(other);
        auto *field = new QuantityField(entry, kNames, {}, m_window.get());
        layout->addWidget(field);
        m_window->show();
        m_window->activateWindow();
        // Keyboard focus works only in an active window; without this wait, hasFocus would be
        // false whatever the field does.
        if (!QTest::qWaitForWindowActive(m_window.get())) {
            return nullptr;
        }
        return field;
    }

private Q_SLOTS:
    // QtTest calls this after each test and each table row, failed ones too, so no window stays
    // open to take the focus from the next.
    void cleanup() { m_window.reset(); }

    // Typed texts as each change and a submit read them.
    void typedTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("typed");
        QTest::addColumn<qint64>("submitted");  // -1: none to read
        // The two readings part here: an emptied field counts as 0 while typing goes on, but
        // submitting it gives no quantity.
        QTest::newRow("empty") << "" << qint64(0) << qint64(-1);
        QTest::newRow("zero") << "0" << qint64(0) << qint64(0);
        QTest::newRow("leading zeros") << "007" << qint64(7) << qint64(7);
        QTest::newRow("nine digits") << "999999999" << qint64(999999999) << qint64(999999999);
    }
    void typedTexts() {
        QFETCH(QString, text);
        QFETCH(qint64, typed);
        QFETCH(qint64, submitted);
        QCOMPARE(quantityentry::typedQuantity(text), typed);
        // -1 can stand for no value because no row submits a negative quantity.
        QCOMPARE(quantityentry::submittedQuantity(text).value_or(-1), submitted);
    }

    // One step within the bounds; the refusal only for a step up from the top.
    void steps_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("by");
        QTest::addColumn<QString>("lowest");
        QTest::addColumn<QString>("highest");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("refused");
        QTest::newRow("up") << "2" << 1 << "1"
                            << "5"
                            << "3" << false;
        QTest::newRow("up at the top") << "5" << 1 << "1"
                                       << "5"
                                       << "5" << true;
        // 2 + 1 would be 3, so the step stops at 2.5. It still moved, so it is not refused.
        QTest::newRow("up to a fractional top") << "2" << 1 << "0"
                                                << "2.5"
                                                << "2.5" << false;
        // Already at 2.5 there is no room left, and the step up is refused.
        QTest::newRow("up from a fractional top") << "2.5" << 1 << "0"
                                                  << "2.5"
                                                  << "2.5" << true;
        QTest::newRow("down") << "3" << -1 << "1"
                              << "5"
                              << "2" << false;
        // Stopping at the bottom is silent: the quantity stays and refused remains false.
        QTest::newRow("down at the bottom") << "1" << -1 << "1"
                                            << "5"
                                            << "1" << false;
        // Clamping 0 - 1 into the bounds would give 1, so pressing minus would raise the quantity.
        // It has to stay at 0.
        QTest::newRow("down below the bottom never raises") << "0" << -1 << "1"
                                                            << "5"
                                                            << "0" << false;
        // A quantity above the top comes down one step at a time: 7 gives 6, not the top of 5.
        QTest::newRow("down above the top by one") << "7" << -1 << "1"
                                                   << "5"
                                                   << "6" << false;
        // 0.5 - 1 would be negative, so the step ends at the lowest value, 0.
        QTest::newRow("down a fraction to 0") << "0.5" << -1 << "0"
                                              << "3"
                                              << "0" << false;
    }
    void steps() {
        QFETCH(QString, current);
        QFETCH(int, by);
        QFETCH(QString, lowest);
        QFETCH(QString, highest);
        QFETCH(QString, after);
        QFETCH(bool, refused);
        // Each qPrintable points into a temporary that lives until the end of this statement,
        // which is long enough because dec returns a Decimal of its own.
        const quantityentry::Step step = quantityentry::step(
            dec(qPrintable(current)), by, dec(qPrintable(lowest)), dec(qPrintable(highest)));
        QCOMPARE(step.quantity, dec(qPrintable(after)));
        QCOMPARE(step.refused, refused);
    }

    // Pads to at least two digits and does not shorten longer numbers.
    void padded() {
        QCOMPARE(quantityentry::padded(5), QStringLiteral("05"));
        QCOMPARE(quantityentry::padded(0), QStringLiteral("00"));
        QCOMPARE(quantityentry::padded(123), QStringLiteral("123"));
    }

    // Digits only and at most nine of them; each change reads at once, Enter submits and
    // lets go of the focus, the steps and the chip ask the line.
    void typedField() {
        QuantityField *field = open(QuantityField::Entry::Typed);
        QVERIFY(field);
        // The spies are connected before the first key, so their counts cover the whole test.
        QSignalSpy typed(field, &QuantityField::typed);
        QSignalSpy submitted(field, &QuantityField::submitted);
        QSignalSpy stepped(field, &QuantityField::stepped);
        QSignalSpy unit(field, &QuantityField::unitRequested);
        QLineEdit *edit = field->field();
        QVERIFY(edit && !edit->isReadOnly());
        QCOMPARE(edit->objectName(), QStringLiteral("qty"));
        edit->setFocus();
        // The "a" and the "-" are dropped without a signal, so four keys give two changes: 1, then
        // 12.
        QTest::keyClicks(edit, QStringLiteral("1a2-"));
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QCOMPARE(typed.size(), 2);
        QCOMPARE(typed.last().at(0).value<qint64>(), qint64(12));
        // The field already holds two digits and takes seven more; the last four keys, 0123, go
        // beyond nine digits and are dropped.
        QTest::keyClicks(edit, QStringLiteral("34567890123"));
        QCOMPARE(edit->text(), QStringLiteral("123456789"));
        QCOMPARE(typed.last().at(0).value<qint64>(), qint64(123456789));
        // Emptying the field is reported as 0, the same reading as the "empty" row of typedTexts.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(typed.last().at(0).value<qint64>(), qint64(0));
        QTest::keyClicks(edit, QStringLiteral("4"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(submitted.size(), 1);
        // The signal carries an optional, since submitting an empty field has no quantity to give.
        QCOMPARE(submitted.first().at(0).value<std::optional<qint64>>(), std::optional<qint64>(4));
        QVERIFY(!edit->hasFocus());

        QTest::mouseClick(field->findChild<QPushButton *>("plus"), Qt::LeftButton);
        QTest::mouseClick(field->findChild<QPushButton *>("minus"), Qt::LeftButton);
        QCOMPARE(stepped.size(), 2);
        // The signal carries the direction of the step, 1 for plus and -1 for minus, not the new
        // quantity.
        QCOMPARE(stepped.at(0).at(0).toInt(), 1);
        QCOMPARE(stepped.at(1).at(0).toInt(), -1);
        // The second argument decides whether the small down arrow follows the unit's name.
        field->setUnit(QStringLiteral("Kg"), true);
        QCOMPARE(field->unitChip()->text(), QStringLiteral("Kg \u25BE"));
        field->setUnit(QStringLiteral("Pcs"), false);
        QCOMPARE(field->unitChip()->text(), QStringLiteral("Pcs"));
        // A press asks for the unit even while the chip shows no arrow.
        QTest::mouseClick(field->unitChip(), Qt::LeftButton);
        QCOMPARE(unit.size(), 1);
    }

    // A redraw while the user types keeps the cursor where it was.
    void redrawKeepsTheCursor() {
        QuantityField *field = open(QuantityField::Entry::Typed);
        QVERIFY(field);
        QLineEdit *edit = field->field();
        edit->setFocus();
        field->setQuantityText(QStringLiteral("125"));
        edit->setCursorPosition(1);
        // QLineEdit::setText moves the cursor to the end, so setting the same text again without
        // care would take it from 1 to 3.
        field->setQuantityText(QStringLiteral("125"));
        QCOMPARE(edit->cursorPosition(), 1);
        // The text shrinks to one character, and position 1, now its end, is still valid.
        field->setQuantityText(QStringLiteral("1"));
        QCOMPARE(edit->cursorPosition(), 1);
        QCOMPARE(field->quantityText(), QStringLiteral("1"));
    }

    // A picked quantity (serial numbers) takes no typing: a press asks for the picker, and
    // Enter submits nothing. It can become typed again.
    void pickedField() {
        QuantityField *field = open(QuantityField::Entry::Picked);
        QVERIFY(field);
        QSignalSpy picked(field, &QuantityField::pickRequested);
        QSignalSpy typed(field, &QuantityField::typed);
        QSignalSpy submitted(field, &QuantityField::submitted);
        field->setQuantityText(QStringLiteral("2"));
        QLineEdit *edit = field->field();
        QVERIFY(edit->isReadOnly());
        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(picked.size(), 1);
        // The line is read only, so the digit changes nothing, and Return must not submit the 2 it
        // shows.
        QTest::keyClicks(edit, QStringLiteral("5"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(edit->text(), QStringLiteral("2"));
        QVERIFY(typed.isEmpty() && submitted.isEmpty());
        field->setPicked(false);
        // The same line now takes typing, so the press asks for no picker and the count stays at
        // 1.
        QTest::mouseClick(edit, Qt::LeftButton);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(field->entry(), QuantityField::Entry::Typed);
    }

    // A stepped-only quantity is a text between its steps.
    void shownQuantity() {
        QuantityField *field = open(QuantityField::Entry::Shown);
        QVERIFY(field);
        QSignalSpy stepped(field, &QuantityField::stepped);
        // This kind has no line to type in; a label carries the quantity's object name instead.
        QVERIFY(field->field() == nullptr);
        auto *text = field->findChild<QLabel *>(QStringLiteral("qty"));
        QVERIFY(text);
        field->setQuantityText(quantityentry::padded(3));
        QCOMPARE(text->text(), QStringLiteral("03"));
        // setPicked switches between Typed and Picked; a Shown field keeps its kind.
        field->setPicked(true);
        QCOMPARE(field->entry(), QuantityField::Entry::Shown);
        QTest::mouseClick(field->findChild<QPushButton *>("plus"), Qt::LeftButton);
        QCOMPARE(stepped.size(), 1);
    }
};

QTEST_MAIN(QuantityFieldTest)
#include "test_quantity_field.moc"
