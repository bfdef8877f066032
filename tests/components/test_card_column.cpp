#include <QPaintEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "components/CardColumn.h"

namespace {

// A card of a fixed height, or of a height that follows its width.
class SizedCard final : public QWidget {
public:
    SizedCard(int height, bool byWidth, QWidget *parent)
        : QWidget(parent), m_height(height), m_byWidth(byWidth) {}
    QSize sizeHint() const override { return {100, m_height}; }
    bool hasHeightForWidth() const override { return m_byWidth; }
    int heightForWidth(int width) const override { return m_height * 300 / std::max(1, width); }

private:
    int m_height;
    bool m_byWidth;
};

// Each card's top in the column, and whether they stand `spacing` apart with the height
// the column measured for them.
bool stacked(const CardColumn &column, const QList<QWidget *> &cards, int spacing) {
    int expected = 0;
    for (QWidget *card : cards) {
        if (card->mapTo(&column, QPoint(0, 0)).y() != expected || card->width() != column.width()) {
            return false;
        }
        expected += card->height() + spacing;
    }
    return column.contentHeight() == (cards.isEmpty() ? 0 : expected - spacing);
}

// Counts its paints.
class PaintedCard final : public QWidget {
public:
    explicit PaintedCard(QWidget *parent) : QWidget(parent) {}
    QSize sizeHint() const override { return {100, 60}; }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

}  // namespace

class CardColumnTest : public QObject {
    Q_OBJECT
private slots:
    // Cards made under nextParent() stay where they were made, stand one under another
    // across the blocks, and a new width measures and places them all again.
    void stacksAcrossBlocks_data() {
        QTest::addColumn<int>("cards");
        QTest::newRow("one") << 1;
        QTest::newRow("a block") << 40;
        QTest::newRow("a block and one") << 41;
        QTest::newRow("many blocks") << 130;
    }
    void stacksAcrossBlocks() {
        QFETCH(int, cards);
        CardColumn column(10);
        column.resize(300, 0);
        column.show();  // a hidden widget has its resize events when it shows
        QList<QWidget *> made;
        for (int i = 0; i < cards; ++i) {
            QWidget *parent = column.nextParent();
            auto *card = new SizedCard(20 + i % 4 * 5, i % 3 == 0, parent);
            column.append(card);
            QCOMPARE(card->parentWidget(), parent);
            QVERIFY(!card->isHidden());
            made << card;
        }
        QCOMPARE(column.count(), qsizetype(cards));
        QVERIFY(stacked(column, made, 10));
        QCOMPARE(column.sizeHint().height(), column.contentHeight());
        column.resize(150, column.height());
        QVERIFY(stacked(column, made, 10));
        QCOMPARE(made.first()->height(), 40);  // 20 at 300 wide, twice as tall at half
    }

    // In a list that grows with it, cards added below the screen leave the cards on it
    // unpainted: the column and its block grow without repainting what they already show.
    void growingDoesNotRepaintTheCardsShown() {
        QScrollArea area;
        area.setWidgetResizable(true);
        // No bar to come and narrow the cards; the list's body keeps its contents too.
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *body = new QWidget();
        body->setAttribute(Qt::WA_StaticContents);
        auto *layout = new QVBoxLayout(body);
        auto *column = new CardColumn(10);
        layout->addWidget(column);
        layout->addStretch(1);
        area.setWidget(body);
        area.resize(300, 200);
        auto *first = new PaintedCard(column->nextParent());
        column->append(first);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QTRY_VERIFY(first->paints > 0);
        QTest::qWait(50);  // the first frame's own repaints
        first->paints = 0;
        for (int i = 0; i < 10; ++i) {
            column->append(new PaintedCard(column->nextParent()));
        }
        QTRY_COMPARE(body->height() > 10 * 60, true);
        QTest::qWait(50);
        QCOMPARE(first->paints, 0);
    }

    // A retired column deletes its cards and itself on later turns, not in the call.
    void retireDeletesOnLaterTurns() {
        auto *column = new CardColumn(4);
        column->resize(200, 0);
        QList<QPointer<QWidget>> cards;
        for (int i = 0; i < 90; ++i) {
            auto *card = new SizedCard(30, false, column->nextParent());
            column->append(card);
            cards << card;
        }
        const QPointer<CardColumn> held(column);
        column->retire();
        QVERIFY(held && column->isHidden() && cards.last());
        QTRY_VERIFY_WITH_TIMEOUT(!held, 5000);
        for (const QPointer<QWidget> &card : std::as_const(cards)) {
            QVERIFY(!card);
        }
    }
};

QTEST_MAIN(CardColumnTest)
#include "test_card_column.moc"
