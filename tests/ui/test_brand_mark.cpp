/*
 * Tests the animated drawing: the easing curves, the logo painted by LogoPainter, and the widgets
 * PellumoMark, AnimatedDots, PulseDot and Shimmer. Where a frame matters, the test sets the
 * animation's time by hand, renders into a transparent image and looks at alpha or colour. render
 * draws the logo without a widget and renderWidget captures a widget; both use the same image
 * format, so the two results can be compared directly. opaquePixels and paintedBox reduce an image
 * to a number and a rectangle.
 */
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVariantAnimation>

#include "core/theme/Curves.h"
#include "ui/AnimatedDots.h"
#include "ui/LogoPainter.h"
#include "ui/PellumoMark.h"
#include "ui/PulseDot.h"
#include "ui/Shimmer.h"

namespace {

// Draws the logo at loop position t, from 0 to 1. The fill is needed because a new QImage holds
// undefined pixels, which would otherwise count as painted.
QImage render(qreal t, int side = 120) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    LogoPainter(t).paint(&painter, QSizeF(side, side));
    return image;
}

int opaquePixels(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Counts even the faintest pixel, so antialiased edges are included and a result of 0
            // means a wholly empty image.
            count += qAlpha(image.pixel(x, y)) > 0;
        }
    }
    return count;
}

// The box of the pixels holding anything.
QRect paintedBox(const QImage &image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                // Uniting with the null rectangle it starts as gives the other one, so an empty
                // image returns a null box.
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

QImage renderWidget(QWidget *widget) {
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the window's own colour out of the image;
    // with it, the empty areas would not stay transparent.
    widget->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

}  // namespace

class BrandMarkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void curvesSettleExactlyAndSomeOvershoot() {
        for (auto curve : {Curves::easeOutBack, Curves::easeInOut, Curves::easeInOutSine,
                           Curves::elasticOut, Curves::bounceOut}) {
            // QCOMPARE allows doubles a relative error, so against 0.0 nothing but an exact zero
            // passes.
            QCOMPARE(curve(0), 0.0);
            QCOMPARE(curve(1), 1.0);
        }
        QVERIFY(Curves::easeOutBack(0.6) > 1.05);
        QVERIFY(Curves::elasticOut(0.15) > 1.2);
        QVERIFY(qAbs(Curves::easeInOut(0.5) - 0.5) < 1e-6);
        // (0.10 - 0.05) / (0.30 - 0.05) = 0.2: the place of the first argument within the span of
        // the other two.
        QCOMPARE(Curves::interval(0.10, 0.05, 0.30), 0.2);
        QCOMPARE(Curves::interval(qQNaN(), 0, 1), 0.0);
    }

    void theLoopDrawsNothingThenMoreThenFades() {
        QCOMPARE(opaquePixels(render(0)), 0);
        QList<QImage> frames;
        for (qreal t : {0.1, 0.3, 0.5, 0.8}) {
            frames << render(t);
            QVERIFY2(opaquePixels(frames.last()) > 200, qPrintable(QString::number(t)));
        }
        for (int i = 1; i < frames.size(); ++i) {
            QVERIFY(frames[i] != frames[i - 1]);
        }
        QVERIFY(opaquePixels(frames[3]) > opaquePixels(frames[1]));

        // A point of the stem that nothing covers: full at 0.80, half at 0.93.
        const QPoint stem(19, 40);
        QCOMPARE(qAlpha(render(0.8).pixel(stem)), 255);
        // Half of 255 is 127.5, hence the margin. The colour is compared at 0.80 instead, because
        // premultiplied storage rounds the colour of half-transparent pixels.
        QVERIFY(qAbs(qAlpha(render(0.93).pixel(stem)) - 128) <= 2);
        QCOMPARE(QColor(render(0.8).pixel(stem)), QColor(0x02, 0x24, 0x6B));
        QCOMPARE(opaquePixels(render(1.0)), 0);
    }

    void theDesignBoxIsCentredAtEverySize() {
        // At width / 310 per design unit the 300 by 302 box leaves about 2 pixels of 120
        // on either side and 1.5 above and below; the top bar and the bowl touch its top
        // and right edges (the strokes' round ends reach past the others).
        const QRect box = paintedBox(render(0.8, 120));
        // 300 units at 120 / 310 are 116.1 pixels, from 1.9 to 118.1. Pixel 118 is barely covered,
        // so 117 passes as well.
        QVERIFY2(box.right() >= 117 && box.right() <= 118,
                 qPrintable(QString::number(box.right())));
        QVERIFY2(box.top() >= 1 && box.top() <= 2, qPrintable(QString::number(box.top())));
        const QImage small = render(0.8, 30);
        const QImage large =
            render(0.8, 120).scaled(30, 30, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int differing = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 30; ++x) {
                // Drawing small and shrinking a large frame treat edges differently, so up to 19
                // of the 900 pixels may be off by more than 96 of 255.
                differing += qAbs(qAlpha(small.pixel(x, y)) - qAlpha(large.pixel(x, y))) > 96;
            }
        }
        QVERIFY2(differing < 20, qPrintable(QString::number(differing)));
    }

    void theWidgetRepaintsAlongItsLoop() {
        PellumoMark mark(120);
        mark.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mark));
        QVariantAnimation *loop = mark.animation();
        QCOMPARE(loop->duration(), 2600);
        QCOMPARE(loop->state(), QAbstractAnimation::Running);
        // Paused so the clock cannot move the frame between setting a time and rendering it.
        loop->pause();
        loop->setCurrentTime(0);
        const QImage start = renderWidget(&mark);
        QCOMPARE(opaquePixels(start), 0);
        loop->setCurrentTime(780);
        const QImage early = renderWidget(&mark);
        loop->setCurrentTime(2100);
        const QImage complete = renderWidget(&mark);
        QVERIFY(opaquePixels(early) > 0);
        QVERIFY(early != complete);
        // The images must match pixel for pixel, so the widget has to hand the painter its time
        // divided by the duration.
        QCOMPARE(complete, render(2100.0 / 2600.0));
        // The time counts over all rounds: 3380 ms is 780 ms into the second one.
        loop->setCurrentTime(2600 + 780);  // the loop starts over
        QCOMPARE(renderWidget(&mark), early);
    }

    void dotsRunBehindOneAnother_data() {
        QTest::addColumn<int>("dot");
        QTest::addColumn<qreal>("v");
        QTest::addColumn<qreal>("opacity");
        // The rows agree with dots 1/7 of the loop apart and a fade from 1 at 0.7 to 0 at 1.0. Dot
        // 1 at 0 stands at 6/7, giving (1 - 6/7) / 0.3 = 0.476; dot 2 at 5/7 gives 0.952.
        QTest::newRow("dot 0 at 0") << 0 << 0.0 << 0.0;
        QTest::newRow("dot 1 at 0") << 1 << 0.0 << 0.476;
        QTest::newRow("dot 2 at 0") << 2 << 0.0 << 0.952;
        QTest::newRow("dark first 20 %") << 0 << 0.19 << 0.0;
        QTest::newRow("brightening") << 0 << 0.35 << 0.5;
        QTest::newRow("lit") << 0 << 0.6 << 1.0;
        QTest::newRow("fading") << 0 << 0.85 << 0.5;
    }
    void dotsRunBehindOneAnother() {
        QFETCH(int, dot);
        QFETCH(qreal, v);
        QFETCH(qreal, opacity);
        QVERIFY2(qAbs(AnimatedDots::opacityFor(dot, v) - opacity) < 0.0005,
                 qPrintable(QString::number(AnimatedDots::opacityFor(dot, v))));
    }

    void pulseDotShrinksAndFades() {
        QCOMPARE(PulseDot::scaleAt(1), 0.7);
        QCOMPARE(PulseDot::opacityAt(1), 0.35);
        PulseDot dot(QFont(), Qt::green);
        // The pulse reaches its far end after 1100 ms and is back at its start after 2200.
        dot.animation()->setCurrentTime(1100);
        QCOMPARE(dot.value(), 1.0);
        dot.animation()->setCurrentTime(2200);
        QCOMPARE(dot.value(), 0.0);
    }

    void shimmerShowsTenRowsInTheSweep() {
        auto *content = new QLabel("devices");
        // The label has no parent and is handed to the Shimmer, which shows either it or the
        // skeleton.
        Shimmer shimmer(content, true);
        shimmer.resize(400, 1000);
        shimmer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shimmer));
        QVERIFY(!content->isVisible());
        QVERIFY(shimmer.isSweeping());
        QVariantAnimation *sweep = shimmer.animation();
        sweep->pause();

        sweep->setCurrentTime(0);  // the band wholly left of the rows
        QCOMPARE(shimmer.sweepValue(), -2.0);
        QImage frame = renderWidget(shimmer.skeleton());
        const QColor base = QColor::fromRgba(Shimmer::baseColor);
        for (int row = 0; row < 10; ++row) {
            // Rows lie one pixel apart, hence the + 1; the offsets 36 and 25 then meet the same
            // bones in each row.
            const int top = row * (Shimmer::rowHeight + 1);
            QCOMPARE(QColor(frame.pixel(38, top + 36)), base);   // the round bone
            QCOMPARE(QColor(frame.pixel(150, top + 25)), base);  // the long bar
            QCOMPARE(qAlpha(frame.pixel(300, top + 36)), 0);     // the gap
        }
        QCOMPARE(qAlpha(frame.pixel(38, 10 * (Shimmer::rowHeight + 1) + 36)), 0);  // no 11th row

        sweep->setCurrentTime(600);  // halfway: the band's bright middle at the centre
        QVERIFY2(qAbs(shimmer.sweepValue()) < 0.05,
                 qPrintable(QString::number(shimmer.sweepValue())));
        frame = renderWidget(shimmer.skeleton());
        const QColor middle(frame.pixel(200, 25));
        QVERIFY2(qAbs(middle.red() - 0xF5) <= 2, qPrintable(middle.name()));
        QCOMPARE(QColor(frame.pixel(80, 25)), base);
    }

    void shimmerSwitchesToTheChildAndBack() {
        auto *content = new QLabel("devices");
        Shimmer shimmer(content, true);
        shimmer.resize(400, 200);  // rows that do not fit are cut off
        shimmer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shimmer));
        shimmer.animation()->setCurrentTime(300);
        shimmer.setShimmerEnabled(false);
        QVERIFY(content->isVisible());
        QVERIFY(!shimmer.isSweeping());
        const int stoodAt = shimmer.animation()->currentTime();
        shimmer.setShimmerEnabled(true);
        QVERIFY(!content->isVisible());
        QVERIFY(shimmer.isSweeping());
        // The resumed sweep may run a few milliseconds before this check, hence a bound and not
        // equality.
        QVERIFY(shimmer.animation()->currentTime() - stoodAt < 100);

        Shimmer idle(new QLabel("list"), false);
        QVERIFY(!idle.isSweeping());
        QCOMPARE(idle.sweepValue(), -2.0);
    }
};

QTEST_MAIN(BrandMarkTest)
#include "test_brand_mark.moc"
