/*
 * Tests a list row that slides aside to uncover its actions, and a carousel whose slides follow
 * one another in a ring. The row tests move a SlidableController by ratio, the share of the row's
 * width by which the content is shifted, and read the geometry back. The carousel tests take their
 * time from ManualTimers, so the interval between slides passes only when a test advances it. Both
 * jump animations to their end with finish instead of waiting, which makes each position exact.
 */
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <memory>

#include "components/Slidable.h"
#include "components/SlidableAction.h"
#include "shared/ManualTimers.h"
#include "ui/CarouselSlider.h"
#include "ui/Navigator.h"
#include "ui/support/ResultProbe.h"

using namespace std::chrono_literals;

namespace {

// A row of 300 by 60 with the two actions the lists use.
struct RowFixture {
    QStringList pressed;
    Slidable *row = nullptr;

    // The callbacks capture this, so the fixture must stay where it is for as long as an action
    // can be pressed.
    Slidable *make(QWidget *parent) {
        ActionPane pane;
        pane.children = {
            new SlidableAction(QStringLiteral("edit"),
                               {.backgroundColor = Qt::blue,
                                .foregroundColor = Qt::white,
                                .onPressed = [this](QWidget *) { pressed << "edit"; }}),
            new SlidableAction(QStringLiteral("delete"),
                               {.backgroundColor = Qt::red,
                                .foregroundColor = Qt::white,
                                .onPressed = [this](QWidget *) { pressed << "delete"; }})};
        auto *content = new QLabel(QStringLiteral("Basmati Rice"));
        content->setAutoFillBackground(true);
        row = new Slidable(content, std::move(pane), parent);
        // The fixed width turns ratios into whole pixels: 0.1 is 30, and the pane of two actions,
        // 0.4 wide, is 120.
        row->setFixedSize(300, 60);
        return row;
    }
};

// Reaching the full duration sets the end value and stops a running animation, so its finished
// signal comes before this returns.
void finish(QVariantAnimation *animation) {
    animation->setCurrentTime(animation->duration());
}

// Needs a row that is off its rest position, since actionPane is null otherwise. The actions come
// in the order of the pane's children: edit, then delete.
QList<CustomSlidableAction *> actionsOf(const Slidable *row) {
    return row->actionPane()->findChildren<CustomSlidableAction *>();
}

}  // namespace

class SlidableCarouselTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { settle(); }

    // At rest there is no pane; moved left it shows in the strip uncovered.
    void controllerRevealsTheEndPane() {
        QWidget window;
        RowFixture f;
        Slidable *row = f.make(&window);
        window.show();
        SlidableController *c = row->controller();
        QCOMPARE(c->actionPaneType(), ActionPaneType::none);
        // The pane exists only while the row is moved, so a pointer to it or to its actions must
        // not be kept across a close.
        QVERIFY(row->actionPane() == nullptr);

        c->setRatio(0.3);  // no start pane
        QCOMPARE(c->ratio(), 0.0);
        c->setRatio(-0.3);
        QCOMPARE(c->actionPaneType(), ActionPaneType::end);
        QCOMPARE(row->content()->x(), -90);
        // 0.3 of 300 uncovers 90 pixels, so the visible strip starts at 210.
        QCOMPARE(row->paneClip(), QRect(210, 0, 90, 60));
        c->setRatio(-0.7);  // limited by the pane
        QCOMPARE(c->ratio(), -0.4);

        // Halfway through the entrance the actions stand at 60 and 90 in a 120 pane.
        c->setRatio(-0.2);
        // 0.2 is half of the pane's full 0.4.
        QCOMPARE(row->entrance(), 0.5);
        // The pane keeps its full width of 120 at the row's right edge, although only 60 pixels of
        // it are uncovered so far.
        QCOMPARE(row->actionPane()->geometry(), QRect(180, 0, 120, 60));
        const auto actions = actionsOf(row);
        QCOMPARE(actions.size(), 2);
        // Both actions start at the pane's right edge, 120, and are halfway to their places: from
        // 120 to 0 gives 60, and from 120 to 60 gives 90.
        QCOMPARE(actions.at(0)->x(), 60);
        QCOMPARE(actions.at(1)->x(), 90);
        QCOMPARE(actions.at(0)->width(), 60);

        // From any point on the way, this opens the pane to its full 0.4.
        c->openCurrentActionPane();
        QCOMPARE(c->animation()->duration(), 200);
        finish(c->animation());
        QCOMPARE(c->ratio(), -0.4);
        QCOMPARE(actions.at(0)->x(), 0);
        QCOMPARE(actions.at(1)->x(), 60);
    }

    // A press runs the action, then the row closes in 200 ms and refuses moves meanwhile.
    void actionPressClosesTheRow() {
        QWidget window;
        RowFixture f;
        Slidable *row = f.make(&window);
        window.show();
        SlidableController *c = row->controller();
        // The actions can be found and pressed only once the pane is there, so the row is opened
        // first.
        c->openTo(-0.4);
        finish(c->animation());
        QTest::mouseClick(actionsOf(row).at(1), Qt::LeftButton);
        QCOMPARE(f.pressed, QStringList{"delete"});
        QVERIFY(c->closing());
        // The closing animation has not advanced yet, so the ratio still reads -0.4; had the move
        // been taken, it would read -0.1.
        c->setRatio(-0.1);
        QCOMPARE(c->ratio(), -0.4);
        finish(c->animation());
        QVERIFY(!c->closing());
        QCOMPARE(c->actionPaneType(), ActionPaneType::none);
        QVERIFY(row->actionPane() == nullptr);
        QCOMPARE(row->content()->x(), 0);
    }

    // A delete action whose callback removes its row: nothing of the row or the action is
    // used after the callback.
    void actionRemovingItsRow() {
        QWidget window;
        // The callback captures this pointer by reference because the row is made only after the
        // action. A QPointer turns null by itself when the row is deleted.
        QPointer<Slidable> row;
        ActionPane pane;
        int pressed = 0;
        pane.children = {
            new SlidableAction(QStringLiteral("delete"), {.backgroundColor = Qt::red,
                                                          .foregroundColor = Qt::white,
                                                          .onPressed = [&row, &pressed](QWidget *) {
                                                              ++pressed;
                                                              // Runs while the click is still being handled, so
                                                              // the row, its controller and the pressed action are
                                                              // gone before the mouse event returns.
                                                              delete row.data();
                                                          }})};
        row = new Slidable(new QLabel(QStringLiteral("Basmati Rice")), std::move(pane), &window);
        row->setFixedSize(300, 60);
        window.show();
        row->controller()->openTo(-0.2);
        finish(row->controller()->animation());
        QTest::mouseClick(actionsOf(row).at(0), Qt::LeftButton);
        QCOMPARE(pressed, 1);
        QVERIFY(row.isNull());
    }

    // A scroll of the list closes an open row; a row outside any list stays open.
    void closesWhenItsListScrolls() {
        QScrollArea area;
        auto *list = new QWidget();
        auto *column = new QVBoxLayout(list);
        RowFixture f;
        column->addWidget(f.make(list));
        // The list has to be taller than the 200 pixel area, or the scroll bar would have no range
        // and setValue(30) would change nothing.
        for (int i = 0; i < 20; ++i) {
            column->addWidget(new QLabel(QStringLiteral("row %1").arg(i)));
        }
        area.setWidget(list);
        area.resize(340, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        SlidableController *c = f.row->controller();
        c->openTo(-0.4);
        finish(c->animation());
        area.verticalScrollBar()->setValue(30);
        QVERIFY(c->closing());

        // Without a scroll area around it the row has nothing to follow, so it stays open at its
        // full ratio.
        QWidget alone;
        RowFixture g;
        g.make(&alone);
        alone.show();
        g.row->controller()->openTo(-0.4);
        finish(g.row->controller()->animation());
        QVERIFY(!g.row->controller()->closing());
        QCOMPARE(g.row->controller()->ratio(), -0.4);
    }

    // Right to left: the end pane lies at the left and opens with a positive ratio.
    void rightToLeft() {
        QWidget window;
        // Set before the row is made, so the row takes the direction over from its parent.
        window.setLayoutDirection(Qt::RightToLeft);
        RowFixture f;
        Slidable *row = f.make(&window);
        window.show();
        SlidableController *c = row->controller();
        QVERIFY(!c->isLeftToRight);
        // The signs are mirrored: a negative ratio now points to the side without a pane and is
        // held at 0.
        c->setRatio(-0.3);
        QCOMPARE(c->ratio(), 0.0);
        c->setRatio(0.3);
        QCOMPARE(c->actionPaneType(), ActionPaneType::end);
        // The content moves right by 90 pixels, so the strip lies at the row's left edge.
        QCOMPARE(row->paneClip(), QRect(0, 0, 90, 60));
        QCOMPARE(row->actionPane()->x(), 0);
    }

    void itemIndexOfPage_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        // Page 10000 shows item 0, which leaves room to go back from the first slide. Other pages
        // count from there: 10004 is 4 on, and 4 modulo 3 is 1.
        QTest::newRow("real page") << 10000 << 3 << 0;
        QTest::newRow("four on") << 10004 << 3 << 1;
        // One page back is -1, which the % operator would leave at -1; the index has to wrap to 2.
        QTest::newRow("one back") << 9999 << 3 << 2;
        // With no items there is nothing to divide by, and the index is 0.
        QTest::newRow("no items") << 10005 << 0 << 0;
    }
    void itemIndexOfPage() {
        QFETCH(int, page);
        QFETCH(int, count);
        QFETCH(int, index);
        QCOMPARE(CarouselSlider::itemIndexOf(page, count), index);
    }

    // Every 4 s a move to the next page; none while pressed or while covered.
    void autoPlay() {
        Navigator nav;
        nav.resize(400, 500);
        auto timers = std::make_shared<ManualTimers>();
        QList<int> pages;
        CarouselSlider *carousel = nullptr;
        // The callback builds the page and keeps a pointer to the carousel for the checks below.
        nav.pushPage("/", [&](QWidget *parent) {
            CarouselOptions options;
            options.onPageChanged = [&pages](int index, CarouselPageChangedReason) {
                pages << index;
            };
            carousel = new CarouselSlider(
                options, 3,
                [](QWidget *p, int index, int) {
                    return new QLabel(QStringLiteral("slide %1").arg(index), p);
                },
                nullptr, parent, timers);
            return carousel;
        });
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        QCOMPARE(carousel->height(), 340);
        // A slide is as high as the carousel, however little its own content asks for.
        for (QLabel *slide : carousel->findChildren<QLabel *>()) {
            if (slide->isVisible()) {
                QCOMPARE(slide->height(), 340);
            }
        }
        // One millisecond short of the interval nothing moves; the next one starts the animation.
        timers->advance(3999ms);
        QCOMPARE(carousel->pageAnimation()->state(), QAbstractAnimation::Stopped);
        timers->advance(1ms);
        QCOMPARE(carousel->pageAnimation()->state(), QAbstractAnimation::Running);
        QCOMPARE(carousel->pageAnimation()->duration(), 800);
        finish(carousel->pageAnimation());
        QCOMPARE(carousel->currentPage(), 10001);
        // The callback reports the item's index, not the page number: page 10001 is item 1.
        QCOMPARE(pages, QList<int>{1});

        // Pressed: no moves until the release, then a full interval.
        QTest::mousePress(carousel, Qt::LeftButton, {}, QPoint(200, 100));
        QVERIFY(!carousel->autoPlayRunning());
        // Two whole intervals pass while the button is down, and the page must not change.
        timers->advance(8000ms);
        QCOMPARE(carousel->currentPage(), 10001);
        QTest::mouseRelease(carousel, Qt::LeftButton, {}, QPoint(200, 100));
        finish(carousel->pageAnimation());
        QVERIFY(carousel->autoPlayRunning());
        // The interval starts anew at the release; the time that passed during the press does not
        // count.
        timers->advance(3999ms);
        QCOMPARE(carousel->currentPage(), 10001);
        timers->advance(1ms);
        finish(carousel->pageAnimation());
        QCOMPARE(carousel->currentPage(), 10002);
        // The extra brackets keep the macro from splitting its arguments at the comma inside the
        // braces.
        QCOMPARE(pages, (QList<int>{1, 2}));

        // Covered by another screen: ticks pass; the first one after the pop moves.
        nav.pushPage("cover", [](QWidget *parent) { return new QLabel("cover", parent); });
        // The moves missed while covered are not made up for: after the pop one tick gives one
        // page, 10003.
        timers->advance(8000ms);
        QCOMPARE(carousel->pageAnimation()->state(), QAbstractAnimation::Stopped);
        QCOMPARE(carousel->currentPage(), 10002);
        nav.pop();
        settle();
        timers->advance(4000ms);
        finish(carousel->pageAnimation());
        QCOMPARE(carousel->currentPage(), 10003);
        QCOMPARE(pages.last(), 0);  // past the last slide comes the first
    }

    // Dragging back from the first slide shows the last one.
    void dragsBackPastTheStart() {
        // These timers are not advanced, so no automatic move can mix with the drag.
        auto timers = std::make_shared<ManualTimers>();
        CarouselSlider carousel(
            {}, 3,
            [](QWidget *p, int index, int) {
                return new QLabel(QStringLiteral("slide %1").arg(index), p);
            },
            nullptr, nullptr, timers);
        carousel.resize(400, 340);
        carousel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&carousel));
        // The drag goes 250 pixels to the right, more than half of the 400 pixel width, and ends
        // one page back.
        QTest::mousePress(&carousel, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(&carousel, QPoint(250, 100));
        QTest::mouseMove(&carousel, QPoint(350, 100));
        QTest::mouseRelease(&carousel, Qt::LeftButton, {}, QPoint(350, 100));
        finish(carousel.pageAnimation());
        QCOMPARE(carousel.currentPage(), 9999);
        // Page 9999 is one before item 0 and so shows item 2. The cast gives null if there is no
        // slide for that page.
        auto *shown = qobject_cast<QLabel *>(carousel.slideAt(9999));
        QVERIFY(shown != nullptr);
        QCOMPARE(shown->text(), QStringLiteral("slide 2"));
    }
};

QTEST_MAIN(SlidableCarouselTest)
#include "test_slidable_carousel.moc"
