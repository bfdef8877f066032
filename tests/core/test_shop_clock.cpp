/*
 * Runs ShopClock with the process set to three different zones and checks that its wall clock
 * stays 5:30 ahead of UTC, then checks how stamps are turned into text. Rows added by a _data
 * method reach the test of the same name through QFETCH, one run per row. The zone is process-wide
 * state, so the first test saves TZ before changing it and puts it back at the end.
 */
#include <QTest>

#include <ctime>

#include "core/text/ShopClock.h"

// The shop's clock reads India's time on a machine set to any zone, so the kitchen ticket,
// the counter's bills and the server's table bills agree.
class ShopClockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nowIsIndiaTimeWhateverTheMachine_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("New York") << QByteArray("America/New_York");
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata");
    }
    void nowIsIndiaTimeWhateverTheMachine() {
        QFETCH(QByteArray, zone);
        const QByteArray before = qgetenv("TZ");
        qputenv("TZ", zone);
        // The C library rereads TZ here, so the new zone holds before either clock is read.
        tzset();
        const QDateTime utc = QDateTime::currentDateTimeUtc();
        const QDateTime shop = ShopClock::now();
        // The same moment, its wall clock 5:30 ahead of UTC.
        QVERIFY(qAbs(shop.toMSecsSinceEpoch() - utc.toMSecsSinceEpoch()) < 60000);
        QCOMPARE(shop.offsetFromUtc(), 19800);
        // Labelling the shop's wall clock as UTC puts it 19800 s (5.5 x 3600) after the true
        // moment, so secsTo gives about -19800 and the sum is near 0.
        const QDateTime wall(shop.date(), shop.time(), Qt::UTC);
        QVERIFY(qAbs(wall.secsTo(utc) + 19800) < 60);
        QCOMPARE(ShopClock::today(), shop.date());
        qputenv("TZ", before);
        tzset();
    }

    void stampsShownInShopTime_data() {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("text");
        // 20:00 plus 5:30 is 25:30, which rolls over to 01:30 on the 6th.
        QTest::newRow("UTC evening is the next morning") << "2025-04-05T20:00:00.000Z"
                                                         << "06/04/2025, 01:30 AM";
        QTest::newRow("offset") << "2024-05-01T10:00:00+05:30"
                                << "01/05/2024, 10:00 AM";
        QTest::newRow("no zone: already the shop's") << "2024-05-01T10:00:00"
                                                     << "01/05/2024, 10:00 AM";
        QTest::newRow("not a date, as it came") << "yesterday"
                                                << "yesterday";
        QTest::newRow("empty") << ""
                               << "";
    }
    void stampsShownInShopTime() {
        QFETCH(QString, stamp);
        QFETCH(QString, text);
        QCOMPARE(ShopClock::dateTimeText(stamp), text);
    }
};

QTEST_GUILESS_MAIN(ShopClockTest)
#include "test_shop_clock.moc"
