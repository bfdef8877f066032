/*
 * Tests the builders of ready-made interface pieces: the dotted divider, the brand row, the date
 * picker and the share sheet. init opens a fresh window 1000 pixels wide before each test and
 * cleanup deletes it with whatever was placed in it. The dialogs do not block: the call returns
 * the open dialog, the test clicks its buttons, and the answer arrives through a callback that
 * writes to local variables. MailCatcher receives the mail links, and preferences are kept in a
 * temporary directory.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "core/container/AppGlobals.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/text/Appconst.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/DotedDivider.h"
#include "ui/InviteShare.h"
#include "ui/ShareSheetDialog.h"
#include "ui/Util.h"
#include "ui/support/WidgetProbe.h"

// Takes the mail links the share sheet opens, instead of a mail program.
class MailCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // QDesktopServices calls this slot by its name, so renaming it also means changing the string
    // given to setUrlHandler.
    void open(const QUrl &url) { urls.append(url); }
};

class BuildersTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;
    QWidget *m_window = nullptr;

private Q_SLOTS:
    // The file lies in a temporary directory that is removed with the test object, so the user's
    // own preferences stay untouched.
    void initTestCase() { PrefStore::init(m_home.filePath("preferences.json")); }

    void init() {
        appIsDark = false;
        m_window = new QWidget;
        m_window->resize(1000, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup() {
        // Deleting null does nothing, which the test that deletes its window itself relies on.
        delete m_window;
        m_window = nullptr;
    }

    void dividerInAWideWindow() {
        auto *layout = new QVBoxLayout(m_window);
        // Without margins the divider spans the full 1000 pixels, so the numbers below are its own
        // insets: 70 on the left and none on the right.
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget *divider = dotedDivider(m_window);
        layout->addWidget(divider);
        layout->addStretch();
        auto *line = divider->findChild<DashedLine *>();
        // The layout places its children in a later event, so the position is polled; once it is
        // right, the width is too.
        QTRY_COMPARE(line->mapTo(m_window, QPoint(0, 0)).x(), 70);
        QCOMPARE(line->width(), 930);
        QCOMPARE(line->color(), QStringLiteral("#BDBDBD"));

        // Dashes of 5 with gaps of 3 start 8 pixels apart, at half the height, 1.5 / 2 = 0.75. The
        // last start below 930 is 116 * 8 = 928, which with the one at 0 makes 117.
        const QList<QLineF> dashes = DashedLineHorizontalPainter::dashes(QSizeF(930, 1.5));
        QCOMPARE(dashes.first(), QLineF(0, 0.75, 5, 0.75));
        QCOMPARE(dashes.at(1).x1(), 8.0);
        QCOMPARE(dashes.last().x1(), 928.0);
        QCOMPARE(dashes.size(), 117);

        // As drawn: dash, gap, dash.
        const QColor grey(0xBD, 0xBD, 0xBD);
        const int y = line->height() / 2;
        QCOMPARE(WidgetProbe::pixel(line, QPoint(2, y)).rgb(), grey.rgb());
        QCOMPARE(WidgetProbe::pixel(line, QPoint(6, y)).alpha(), 0);
        QCOMPARE(WidgetProbe::pixel(line, QPoint(10, y)).rgb(), grey.rgb());
    }

    void dividerInsetsAndDarkColour() {
        appIsDark = true;
        auto *layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The empty colour leaves the choice to the theme, here #676767; 16 and 24 are the left
        // and right insets.
        QWidget *divider = dotedDivider(m_window, {}, 16, 24);
        layout->addWidget(divider);
        auto *line = divider->findChild<DashedLine *>();
        QTRY_COMPARE(line->mapTo(m_window, QPoint(0, 0)).x(), 16);
        QCOMPARE(line->width(), 1000 - 16 - 24);
        QCOMPARE(line->color(), QStringLiteral("#676767"));
        // A new painter object alone is no reason to draw again; a different colour is.
        QVERIFY(!DashedLineHorizontalPainter("#676767").shouldRepaint(
            DashedLineHorizontalPainter("#676767")));
        QVERIFY(DashedLineHorizontalPainter("#FF0000").shouldRepaint(
            DashedLineHorizontalPainter("#676767")));
    }

    void brandRow() {
        std::unique_ptr<QWidget> row(Util::buildBrandRow());
        row->show();
        QVERIFY(QTest::qWaitForWindowExposed(row.get()));
        // Children are found in the order they were added, so the labels spell the word from left
        // to right.
        const auto letters = row->findChildren<QLabel *>("brandLetter");
        QStringList texts;
        for (const QLabel *letter : letters) {
            texts << letter->text();
        }
        QCOMPARE(texts, QStringList({"T", "A", "N", "D", "I", "R", "O", "."}));
        QCOMPARE(letters.at(0)->palette().color(QPalette::WindowText).rgba(), 0xFF336FBFu);
        QCOMPARE(letters.last()->palette().color(QPalette::WindowText).rgba(), 0xFFFF6B35u);
        QCOMPARE(letters.at(0)->font().pixelSize(), 24);
        QCOMPARE(letters.at(0)->font().weight(), QFont::ExtraBold);
        // The word is one word: no gap between any two of its letters.
        for (qsizetype i = 1; i + 1 < letters.size(); ++i) {
            // QRect::right() is x + width - 1, so after taking off 1 more, 0 means that two
            // letters touch. The loop ends before the full stop, whose distance is not compared.
            QCOMPARE(letters.at(i)->x() - letters.at(i - 1)->geometry().right() - 1, 0);
        }

        std::unique_ptr<QWidget> white(Util::buildBrandRow("#FFFFFF"));
        const auto whiteLetters = white->findChildren<QLabel *>("brandLetter");
        QCOMPARE(whiteLetters.size(), 8);
        QCOMPARE(whiteLetters.at(4)->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(whiteLetters.last()->text(), QStringLiteral("."));
    }

    void datePickerAnswersTheChosenDate() {
        std::optional<QDate> answer;
        int calls = 0;
        AppDatePickerDialog *picker =
            showAppDatePicker(m_window, QDate(2024, 5, 10), QDate(2024, 1, 1), QDate(2024, 12, 31),
                              [&](const std::optional<QDate> &date) {
                                  answer = date;
                                  ++calls;
                              });
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->calendar()->selectedDate(), QDate(2024, 5, 10));
        QCOMPARE(picker->calendar()->minimumDate(), QDate(2024, 1, 1));
        QCOMPARE(picker->calendar()->maximumDate(), QDate(2024, 12, 31));
        auto *header = picker->findChild<QWidget *>("datePickerHeader");
        QCOMPARE(header->palette().color(QPalette::Window), QColor(0x0A, 0x5A, 0xD4));

        // Choosing a date must not answer by itself: the count after OK is 1 in total.
        picker->calendar()->setSelectedDate(QDate(2024, 6, 1));
        QTest::mouseClick(picker->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(calls, 1);
        QCOMPARE(answer, std::optional<QDate>(QDate(2024, 6, 1)));
    }

    // A year typed in the calendar's year box picks that year: the same day and month,
    // a 29 February on the 28th, a day past the range at its last day.
    void datePickerTakesATypedYear_data() {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("answer");
        QTest::newRow("earlier year") << QDate(2026, 12, 17) << "2024" << QDate(2024, 12, 17);
        QTest::newRow("leap day") << QDate(2024, 2, 29) << "2025" << QDate(2025, 2, 28);
        QTest::newRow("past the range") << QDate(2026, 12, 17) << "2030" << QDate(2030, 6, 30);
    }
    void datePickerTakesATypedYear() {
        QFETCH(QDate, initial);
        QFETCH(QString, typed);
        QFETCH(QDate, answer);
        std::optional<QDate> answered;
        AppDatePickerDialog *picker =
            showAppDatePicker(m_window, initial, QDate(2015, 8, 1), QDate(2030, 6, 30),
                              [&](const std::optional<QDate> &date) { answered = date; });
        QVERIFY(picker && picker->isVisible());
        // These object names belong to the inside of Qt's QCalendarWidget; the null checks report
        // it if a Qt release names them otherwise.
        auto *yearButton = picker->calendar()->findChild<QToolButton *>("qt_calendar_yearbutton");
        QVERIFY(yearButton);
        // The year box appears after a click on the year button, so the test waits for it before
        // sending keys.
        QTest::mouseClick(yearButton, Qt::LeftButton);
        auto *year = picker->calendar()->findChild<QSpinBox *>("qt_calendar_yearedit");
        QVERIFY(year);
        QTRY_VERIFY(year->isVisible());
        // Selecting the old year makes the typed digits replace it; Return then commits the value
        // before OK is clicked.
        year->selectAll();
        QTest::keyClicks(year, typed);
        QTest::keyClick(year, Qt::Key_Return);
        QTest::mouseClick(picker->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_COMPARE(answered, std::optional<QDate>(answer));
    }

    void datePickerCancelledOrOutOfRange() {
        // Starts with a date, so that an empty answer can be told from no answer.
        std::optional<QDate> answer = QDate(2000, 1, 1);
        int calls = 0;
        appIsDark = true;
        AppDatePickerDialog *picker =
            showAppDatePicker(m_window, QDate(2030, 1, 1), QDate(2024, 1, 1), QDate(2024, 12, 31),
                              [&](const std::optional<QDate> &date) {
                                  answer = date;
                                  ++calls;
                              });
        QCOMPARE(picker->selectedDate(), QDate(2024, 12, 31));  // kept in range
        QCOMPARE(picker->palette().color(QPalette::Window), QColor(0x1D, 0x26, 0x2C));
        QTest::mouseClick(picker->buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QCOMPARE(calls, 1);
        QCOMPARE(answer, std::nullopt);

        // Closed together with its window: still one answer, nothing.
        answer = QDate(2000, 1, 1);
        picker = showAppDatePicker(m_window, {}, {}, {}, [&](const std::optional<QDate> &date) {
            answer = date;
            ++calls;
        });
        QVERIFY(picker);
        // The picker goes down with its parent window and answers during the delete: the count is
        // compared without running the event loop.
        delete m_window;
        // cleanup deletes m_window again, so it must be null here.
        m_window = nullptr;
        QCOMPARE(calls, 2);
        QCOMPARE(answer, std::nullopt);

        // A screen no longer in a window opens nothing.
        QWidget gone;
        // No dialog comes back for a widget that was never shown, yet the caller still gets its
        // callback, perhaps later, hence the polling.
        QVERIFY(!showAppDatePicker(&gone, {}, {}, {}, [&](const std::optional<QDate> &date) {
            answer = date;
            ++calls;
        }));
        QTRY_COMPARE(calls, 3);
    }

    void shareSheetCopiesAndMails() {
        // The sheet's text contains the stored code, so the code is set before the sheet opens.
        PrefUtils::setreferralcode("AB12");
        MailCatcher mail;
        QDesktopServices::setUrlHandler("mailto", &mail, "open");
        bool closed = false;
        ShareSheetDialog *sheet = InviteShare(m_window, [&](bool value) { closed = value; });
        QVERIFY(sheet && sheet->isVisible());
        const QString invite = Appconst::invite("AB12");
        QCOMPARE(sheet->findChild<QPlainTextEdit *>("shareText")->toPlainText(), invite);

        QTest::mouseClick(sheet->findChild<QPushButton *>("shareCopy"), Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), invite);

        QTest::mouseClick(sheet->findChild<QPushButton *>("shareEmail"), Qt::LeftButton);
        QCOMPARE(mail.urls.size(), 1);
        // Subject and body travel encoded in the link; full decoding gives back the plain text for
        // comparing.
        const QUrlQuery query(mail.urls.first());
        QCOMPARE(mail.urls.first().scheme(), QStringLiteral("mailto"));
        QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded),
                 QStringLiteral("Join me on Tandiro"));
        QCOMPARE(query.queryItemValue("body", QUrl::FullyDecoded), invite);
        // Copying and mailing leave the sheet open; the callback comes with Close.
        QVERIFY(!closed);

        QTest::mouseClick(sheet->findChild<QPushButton *>("shareClose"), Qt::LeftButton);
        QVERIFY(closed);
        // Later mail links must no longer go to the catcher, which is local to this test.
        QDesktopServices::unsetUrlHandler("mailto");
    }
};

QTEST_MAIN(BuildersTest)
#include "test_builders.moc"
