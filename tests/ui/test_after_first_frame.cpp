#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <memory>

#include "core/async/AfterFirstFrame.h"

// Work that waits for the first frame: after the first paint, not before it; after the
// time limit when nothing paints; never once its context is gone.
class AfterFirstFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsOnTheTurnAfterTheFirstPaint() {
        QObject context;
        bool ran = false;
        bool paintedFirst = false;
        QWidget window;
        window.resize(120, 80);
        runAfterFirstFrame(&context, [&] {
            ran = true;
            paintedFirst = window.isVisible();
        });
        QVERIFY(!ran);  // not inline
        QCoreApplication::processEvents();
        window.show();
        QVERIFY(QTest::qWaitFor([&] { return ran; }, 900));  // before the no-paint limit
        QVERIFY(paintedFirst);
    }

    void runsAfterTheLimitWhenNothingPaints() {
        QObject context;
        bool ran = false;
        QElapsedTimer clock;
        clock.start();
        runAfterFirstFrame(&context, [&] { ran = true; });
        QTest::qWait(300);
        QVERIFY(!ran);
        QVERIFY(QTest::qWaitFor([&] { return ran; }, 3000));
        QVERIFY(clock.elapsed() >= 900);
    }

    void aContextGoneDropsTheWork() {
        auto context = std::make_unique<QObject>();
        bool ran = false;
        runAfterFirstFrame(context.get(), [&] { ran = true; });
        context.reset();
        QWidget window;
        window.show();
        QTest::qWait(1300);
        QVERIFY(!ran);
    }
};

QTEST_MAIN(AfterFirstFrameTest)
#include "test_after_first_frame.moc"
