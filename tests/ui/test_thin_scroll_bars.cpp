#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>

#include "ui/ThinScrollBarStyle.h"

// The application's scroll bars: thin handles laid over the content, no arrow buttons, a
// handle as long as the share of the content in view, and clicks on the track still paging.
class ThinScrollBarsTest : public QObject {
    Q_OBJECT

    // Counts how often its class is asked for: a search of an area's descendants by class
    // asks each of them.
    class CountedWidget final : public QWidget {
    public:
        const QMetaObject *metaObject() const override {
            ++asked;
            return QWidget::metaObject();
        }
        mutable int asked = 0;
    };

    static QStyleOptionSlider optionOf(QScrollBar *bar) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        option.upsideDown = false;
        return option;
    }

private Q_SLOTS:
    void initTestCase() {
        ThinScrollBarStyle::install();
        ThinScrollBarStyle::install();  // once is enough: no style wraps another of its kind
        QVERIFY(qobject_cast<ThinScrollBarStyle *>(QApplication::style()) != nullptr);
        QVERIFY(qobject_cast<ThinScrollBarStyle *>(
                    qobject_cast<QProxyStyle *>(QApplication::style())->baseStyle()) == nullptr);
    }

    void aScrollAreaGetsAThinBarOverItsContent() {
        QScrollArea area;
        area.resize(300, 200);
        auto *content = new QWidget;
        content->setFixedSize(280, 800);
        area.setWidget(content);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QScrollBar *bar = area.verticalScrollBar();
        QCOMPARE(bar->width(), 8);
        // Laid over the content: the viewport keeps the whole inner width.
        QCOMPARE(area.viewport()->width(), area.contentsRect().width());

        const QStyleOptionSlider option = optionOf(bar);
        QStyle *style = bar->style();
        for (const QStyle::SubControl arrow :
             {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine}) {
            QVERIFY(style->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).isEmpty());
        }
        const QRect handle =
            style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        QCOMPARE(handle.top(), 0);
        // The page in view is a quarter of the content or so, and so is the handle.
        const double share = double(bar->pageStep()) / (bar->maximum() + bar->pageStep());
        QVERIFY(qAbs(handle.height() - share * bar->height()) <= 1);

        // A click on the track below the handle pages down.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(4, bar->height() - 4));
        QTRY_VERIFY(bar->value() > 0);
    }

    // A list that grows (a page of cards at a time) changes the bar's range each time: the
    // bar stays over the content, shows only while there is something to scroll, and the
    // area does not walk through the cards to place it.
    void aGrowingListKeepsItsBarOverItWithoutWalkingIt() {
        QScrollArea area;
        area.resize(300, 200);
        area.setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto *counted = new CountedWidget;
        counted->setFixedHeight(20);
        column->addWidget(counted);
        auto *rest = new QWidget;
        rest->setFixedHeight(20);
        column->addWidget(rest);
        area.setWidget(content);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QScrollBar *bar = area.verticalScrollBar();
        QTRY_COMPARE(content->height(), area.viewport()->height());
        const int asked = counted->asked;
        for (const int height : {400, 900, 60, 1500, 2400}) {
            rest->setFixedHeight(height);
            const bool scrolls = height + 20 + column->spacing() > area.contentsRect().height();
            QTRY_COMPARE(bar->maximum() > 0, scrolls);
            QTRY_VERIFY(content->height() >= height);
            QCoreApplication::processEvents();
            QCOMPARE(area.viewport()->width(), area.contentsRect().width());
            QCOMPARE(bar->isVisibleTo(&area), scrolls);
            if (scrolls) {
                QCOMPARE(bar->mapTo(&area, QPoint(bar->width(), 0)).x(),
                         area.contentsRect().right() + 1);
            }
        }
        QCOMPARE(counted->asked, asked);
    }
};

QTEST_MAIN(ThinScrollBarsTest)
#include "test_thin_scroll_bars.moc"
