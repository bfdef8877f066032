/*
 * Feeds screen areas and frame margins to placeWithin and compares the rectangle it returns,
 * asking each time for a 1280 x 720 window at (10, 10).
 */
#include <QTest>

#include "runner/WindowPlacement.h"

// Where the main window lands on screens smaller than, equal to and larger than it.
class WindowPlacementTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placed_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("placed");
        const QSize asked(1280, 720);
        QTest::newRow("large screen keeps the origin")
            << QRect(0, 0, 1920, 1080) << QMargins() << QRect(QPoint(10, 10), asked);
        // At x = 10 the window would end at 1290, past the 1280 available, so it moves before it
        // would shrink.
        QTest::newRow("screen of the window's size moves it to the corner")
            << QRect(0, 0, 1280, 720) << QMargins() << QRect(QPoint(0, 0), asked);
        QTest::newRow("a panel above the area pushes it down")
            << QRect(0, 32, 1920, 1048) << QMargins() << QRect(QPoint(10, 32), asked);
        // The frame takes 1 + 1 of the width and 30 + 1 of the height: 1280 - 2 = 1278 and 680 -
        // 31 = 649.
        QTest::newRow("a frame counts: 1280x720 screen less a taskbar")
            << QRect(0, 0, 1280, 680) << QMargins(1, 30, 1, 1)
            << QRect(QPoint(1, 30), QSize(1278, 649));
        QTest::newRow("second screen to the right")
            << QRect(1920, 0, 1366, 768) << QMargins() << QRect(QPoint(1920, 10), asked);
        QTest::newRow("no area known") << QRect() << QMargins() << QRect(QPoint(10, 10), asked);
    }

    void placed() {
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, placed);
        const QRect got = runner::placeWithin(available, QPoint(10, 10), QSize(1280, 720), frame);
        QCOMPARE(got, placed);
        // The window with its frame must fit; an empty area can contain nothing, so that row is
        // left out.
        if (!available.isEmpty()) {
            QVERIFY(available.contains(got.marginsAdded(frame)));
        }
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "test_window_placement.moc"
