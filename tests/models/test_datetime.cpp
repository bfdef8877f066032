/*
 * Checks which date texts are accepted and how the parsed moment is written back, as a full ISO
 * text and as a day. Each row gives one text with both expected forms, and a single slot runs it
 * through the QString parser and the UTF-8 parser, which must agree. Texts with an offset end up
 * in UTC, while those without a zone keep their wall time.
 */
#include <QTest>

#include "models/rules/DateTime.h"

class DateTimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("iso");  // empty: does not parse
        QTest::addColumn<QString>("day");
        // Times without a zone are local and written back as the same wall time.
        QTest::newRow("day") << "2024-05-01"
                             << "2024-05-01T00:00:00.000"
                             << "2024-05-01";
        QTest::newRow("utc") << "2024-05-01T10:15:00Z"
                             << "2024-05-01T10:15:00.000Z"
                             << "2024-05-01";
        QTest::newRow("local, blank, no seconds") << "2024-05-01 10:15"
                                                  << "2024-05-01T10:15:00.000"
                                                  << "2024-05-01";
        // The offset is subtracted to reach UTC: 10:15 minus 5:30 is 04:45, written with Z. The
        // original offset isn't kept.
        QTest::newRow("offset to utc") << "2024-05-01T10:15:00+05:30"
                                       << "2024-05-01T04:45:00.000Z"
                                       << "2024-05-01";
        // The day is taken after the change to UTC: 23:30 plus two hours is 01:30 on 2 May. The
        // offset is also accepted without a colon.
        QTest::newRow("offset crosses midnight") << "2024-05-01T23:30:00-0200"
                                                 << "2024-05-02T01:30:00.000Z"
                                                 << "2024-05-02";
        // An offset may be hours alone, but with two digits; the single digit in the "bad zone"
        // row is refused.
        QTest::newRow("short offset") << "2024-05-01T10:15:00+05"
                                      << "2024-05-01T05:15:00.000Z"
                                      << "2024-05-01";
        QTest::newRow("microseconds kept") << "2024-05-01T10:15:00.123456Z"
                                           << "2024-05-01T10:15:00.123456Z"
                                           << "2024-05-01";
        // The fraction is written with at least three digits, so .5 becomes .500, and with six
        // when there are microseconds. A seventh digit is cut, not rounded.
        QTest::newRow("short fraction") << "2024-05-01T10:15:00.5Z"
                                        << "2024-05-01T10:15:00.500Z"
                                        << "2024-05-01";
        QTest::newRow("long fraction cut") << "2024-05-01T10:15:00.1234567Z"
                                           << "2024-05-01T10:15:00.123456Z"
                                           << "2024-05-01";
        QTest::newRow("early year padded") << "0999-01-02"
                                           << "0999-01-02T00:00:00.000"
                                           << "0999-01-02";
        QTest::newRow("slashes") << "01/05/2024"
                                 << ""
                                 << "";
        // The day is checked against the month: 2024 is a leap year, but February still ends at
        // 29. An impossible date must fail rather than roll over into March.
        QTest::newRow("no such day") << "2024-02-30"
                                     << ""
                                     << "";
        QTest::newRow("no such month") << "2024-13-01"
                                       << ""
                                       << "";
        QTest::newRow("short fields") << "2024-5-1"
                                      << ""
                                      << "";
        QTest::newRow("hour 25") << "2024-05-01T25:00"
                                 << ""
                                 << "";
        QTest::newRow("hour only") << "2024-05-01T10"
                                   << ""
                                   << "";
        QTest::newRow("bad zone") << "2024-05-01T10:15:00+5"
                                  << ""
                                  << "";
        // The whole text has to be used up; a valid start followed by anything else is no date.
        QTest::newRow("trailing text") << "2024-05-01T10:15:00Zjunk"
                                       << ""
                                       << "";
        QTest::newRow("trailing T") << "2024-05-01T"
                                    << ""
                                    << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("words") << "yesterday"
                               << ""
                               << "";
        // The first character is a full-width 2. Unicode calls it a digit, so a test such as
        // QChar::isDigit would let it through; only the ASCII digits may count.
        QTest::newRow("wide digits") << QStringLiteral("\uFF12024-05-01") << ""
                                     << "";
        QTest::newRow("other digits in the fraction")
            << QStringLiteral("2024-05-01T10:15:00.\u0661Z") << ""
            << "";
        // An offset of almost a day moves the date back: 10:15 minus 23:59 is 10:16 on 30 April.
        QTest::newRow("far offset") << "2024-05-01T10:15:00+23:59"
                                    << "2024-04-30T10:16:00.000Z"
                                    << "2024-04-30";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, iso);
        QFETCH(QString, day);
        const auto parsed = DateTime::parse(text);
        // An empty iso column marks a text that must fail, and the checks on the parsed value are
        // then skipped.
        QCOMPARE(parsed.has_value(), !iso.isEmpty());
        // Replies are read from their UTF-8 bytes: the same moment, or none.
        const QByteArray utf8 = text.toUtf8();
        // Both sides are optionals, so this also holds when neither parser gives a value. The view
        // borrows the bytes of utf8, which is why they are kept in a variable.
        QCOMPARE(DateTime::parseUtf8(std::string_view(utf8.constData(), size_t(utf8.size()))),
                 parsed);
        if (parsed) {
            QCOMPARE(parsed->toIsoText(), iso);
            QCOMPARE(parsed->toDayText(), day);
            // Rows that gave an offset count as UTC too, since they were converted; only texts
            // without a zone do not.
            QCOMPARE(parsed->isUtc(), iso.endsWith(QLatin1Char('Z')));
            // The written text must parse to an equal value again, which covers the precision and
            // whether the time is UTC or local.
            QCOMPARE(*DateTime::parse(parsed->toIsoText()), *parsed);
        }
    }
};

QTEST_GUILESS_MAIN(DateTimeTest)
#include "test_datetime.moc"
