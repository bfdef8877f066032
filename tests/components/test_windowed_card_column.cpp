#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "components/WindowedCardColumn.h"

namespace {

// A card of its index's height with one button, named after its index.
class IndexCard final : public QWidget {
public:
    IndexCard(qsizetype index, int height, QWidget *parent) : QWidget(parent), m_height(height) {
        setObjectName(QString::number(index));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        button = new QPushButton(QStringLiteral("Open"), this);
        button->setObjectName(QStringLiteral("open"));
        column->addWidget(button);
    }
    QSize sizeHint() const override { return {100, m_height}; }
    QPushButton *button;

private:
    int m_height;
};

constexpr int kSpacing = 10;

struct Fixture {
    QWidget window;
    QPushButton *outside = nullptr;
    WindowedCardColumn *column = nullptr;
    QList<int> heights;  // what the next make of each card measures
    QList<int> makes;    // how often each card was made

    explicit Fixture(int cards) {
        for (int i = 0; i < cards; ++i) {
            heights << 40 + i % 5 * 10;
            makes << 0;
        }
        column = new WindowedCardColumn(
            kSpacing,
            [this](qsizetype index, QWidget *parent) {
                ++makes[index];
                return new IndexCard(index, heights.at(index), parent);
            },
            &window);
        // Focus sits outside the cards: a focused card is kept wherever the view goes.
        outside = new QPushButton(QStringLiteral("Outside"), &window);
        outside->move(0, 1000);
        column->resize(300, 0);
        window.resize(320, 400);
        window.show();
        outside->setFocus();
        for (int i = 0; i < cards; ++i) {
            column->append();
        }
    }

    int topOf(int index) const {
        int top = 0;
        for (int i = 0; i < index; ++i) {
            top += heights.at(i) + kSpacing;
        }
        return top;
    }

    // Every standing card where the whole list would put it, and what stands.
    QList<int> standing() const {
        QList<int> found;
        for (qsizetype i = 0; i < heights.size(); ++i) {
            if (QWidget *card = column->cardAt(i)) {
                if (card->objectName() != QString::number(i) || card->y() != topOf(int(i)) ||
                    card->height() != heights.at(i) || card->isHidden()) {
                    return {-1};
                }
                found << int(i);
            }
        }
        return found;
    }
};

}  // namespace

class WindowedCardColumnTest : public QObject {
    Q_OBJECT
private slots:
    // A long list keeps only the cards near its view, each where the whole list would
    // place it; a view moved far off shows its cards at once, later turns drop the ones
    // left behind, and the column's height never moves.
    void keepsTheCardsNearTheView() {
        Fixture list(2000);
        const int height = list.topOf(2000) - kSpacing;
        QCOMPARE(list.column->contentHeight(), height);
        QCOMPARE(list.column->sizeHint().height(), height);
        list.column->setView(QRect(0, 0, 300, 400));
        QTRY_VERIFY(list.standing().size() > 0 && list.column->standingCount() < 60);
        QVERIFY(list.standing().first() == 0);

        const int middle = list.topOf(1000);
        list.column->setView(QRect(0, middle, 300, 400));
        // In view before any turn has run.
        for (int i = 1000; list.topOf(i) < middle + 400; ++i) {
            QVERIFY2(list.column->cardAt(i) != nullptr, qPrintable(QString::number(i)));
        }
        QTRY_VERIFY(list.column->cardAt(0) == nullptr);
        QTRY_VERIFY(list.column->standingCount() < 60);
        // The cards near the view come on later turns, a budget at a time.
        QTRY_VERIFY(!list.standing().isEmpty() && list.standing().first() < 1000 &&
                    list.standing().last() > 1010);
        QVERIFY(list.column->standingCount() < 60);
        QVERIFY(!list.standing().contains(-1));
        QCOMPARE(list.column->contentHeight(), height);

        // Back at the top: its cards are made again as they were.
        list.column->setView(QRect(0, 0, 300, 400));
        QVERIFY(list.column->cardAt(0) != nullptr);
        QCOMPARE(list.makes.at(0), 2);
        QTRY_VERIFY(list.column->cardAt(1000) == nullptr);
        QVERIFY(!list.standing().contains(-1));
    }

    // A card made again at another height moves the cards below it and the column's end.
    void aCardMadeAgainAtAnotherHeight() {
        Fixture list(300);
        const int height = list.column->contentHeight();
        list.column->setView(QRect(0, list.topOf(200), 300, 400));
        QTRY_VERIFY(list.column->cardAt(0) == nullptr);
        list.heights[3] += 25;
        list.column->setView(QRect(0, 0, 300, 400));
        QCOMPARE(list.column->contentHeight(), height + 25);
        QTRY_VERIFY(list.column->cardAt(8) != nullptr);
        QVERIFY(!list.standing().contains(-1));
    }

    // The focused card stays while the view leaves it, and a card made again takes its
    // place in the tab order, before the next card that stands.
    void focusAndTabOrder() {
        Fixture list(400);
        QApplication::setActiveWindow(&list.window);
        list.column->setView(QRect(0, 0, 300, 400));
        auto *focused = static_cast<IndexCard *>(list.column->cardAt(2));
        QVERIFY(focused != nullptr);
        focused->button->setFocus();
        const QPointer<QWidget> held(focused);
        list.column->setView(QRect(0, list.topOf(300), 300, 400));
        QTRY_VERIFY(list.column->cardAt(0) == nullptr);
        QVERIFY(held && list.column->cardAt(2) == focused);

        // Cards 1 and 3 came back after card 2, which never went: tab goes 1, 2, 3.
        list.column->setView(QRect(0, 0, 300, 400));
        QTRY_VERIFY(list.column->cardAt(3) != nullptr);
        QCOMPARE(list.makes.at(1), 2);
        const auto buttonOf = [&list](int index) {
            return static_cast<IndexCard *>(list.column->cardAt(index))->button;
        };
        buttonOf(1)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttonOf(2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttonOf(3));
    }

    // A retired column deletes its cards and itself on later turns, not in the call.
    void retireDeletesOnLaterTurns() {
        Fixture list(100);
        list.column->setView(QRect(0, 0, 300, 400));
        const QPointer<QWidget> card(list.column->cardAt(0));
        const QPointer<WindowedCardColumn> held(list.column);
        list.column->retire();
        QVERIFY(held && card && list.column->isHidden());
        QTRY_VERIFY(!held);
        QVERIFY(!card);
    }
};

QTEST_MAIN(WindowedCardColumnTest)
#include "test_windowed_card_column.moc"
