#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <memory>

#include "core/async/AfterFirstFrame.h"

namespace {

struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

}  // namespace

// Work that waits for the first frame: after the first paint, not before it; after the
// time limit when nothing paints; never once its context is gone.
class AfterFirstFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsOnTheTurnAfterTheFirstPaint() {
        QObject context;
        PaintCounter paints;
        int paintsWhenRun = -1;
        QWidget window;
        window.resize(120, 80);
        window.installEventFilter(&paints);
        runAfterFirstFrame(&context, [&] { paintsWhenRun = paints.count; });
        QCoreApplication::processEvents();
        QCOMPARE(paintsWhenRun, -1);  // nothing painted yet, so nothing ran
        window.show();
        QVERIFY(QTest::qWaitFor([&] { return paintsWhenRun >= 0; }, 3000));
        QVERIFY(paintsWhenRun > 0);
    }

    void runsAfterTheLimitWhenNothingPaints() {
        QObject context;
        bool ran = false;
        QElapsedTimer clock;
        clock.start();
        runAfterFirstFrame(&context, [&] { ran = true; });
        QTest::qWait(300);  // not before the limit: a bounded look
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
        QTest::qWait(1300);  // past the limit, nothing is to run: a bounded look
        QVERIFY(!ran);
    }
};

QTEST_MAIN(AfterFirstFrameTest)
#include "test_after_first_frame.moc"
