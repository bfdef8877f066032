#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "components/BlockColumn.h"

namespace {

// A row of a fixed height.
class CountedRow final : public QWidget {
public:
    explicit CountedRow(int height) : m_height(height) {
        // Its height whatever the room, as a card's layout keeps it.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {100, m_height}; }
    int wanted() const { return m_height; }

private:
    int m_height;
};

// Each row's place in the column, from the top.
QList<QWidget *> rowsOf(const BlockColumn &column) {
    QList<QWidget *> rows;
    for (int i = 0; i < column.count(); ++i) {
        rows << column.rowAt(i);
    }
    return rows;
}

// Rows stand one under another, `spacing` apart, across the blocks too.
bool stacked(const BlockColumn &column, int spacing) {
    int expected = 0;
    for (int i = 0; i < column.count(); ++i) {
        auto *row = static_cast<CountedRow *>(column.rowAt(i));
        const QPoint top = row->mapTo(&column, QPoint(0, 0));
        if (top.y() != expected || row->height() != row->wanted()) {
            return false;
        }
        expected = top.y() + row->height() + spacing;
    }
    return true;
}

}  // namespace

class BlockColumnTest : public QObject {
    Q_OBJECT
private slots:
    // Inserts and removals anywhere keep the rows in order, split full blocks and drop
    // empty ones, and lay the rows out as one column.
    void keepsOrderAndPlaces_data() {
        QTest::addColumn<QList<int>>("steps");  // >= 0 insert at, < 0 take at -1 - n
        QTest::newRow("appends") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("in front") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("middles") << QList<int>{0, 1, 1, 2, 1, 3, 2, 4, 4, 5, 3, 6};
        QTest::newRow("takes") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -5, 0, 3};
        QTest::newRow("to empty and back") << QList<int>{0, 1, 2, -1, -1, -1, 0, 0};
    }
    void keepsOrderAndPlaces() {
        QFETCH(QList<int>, steps);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *column = new BlockColumn(6, &window, 3);
        layout->addWidget(column);
        layout->addStretch(1);
        window.resize(300, 1200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<QWidget *> expected;
        int made = 0;
        for (const int step : steps) {
            if (step >= 0) {
                auto *row = new CountedRow(20 + made++ % 3 * 7);
                column->insertRow(step, row);
                expected.insert(step, row);
            } else {
                QWidget *taken = column->takeRow(-1 - step);
                QCOMPARE(taken, expected.takeAt(-1 - step));
                taken->deleteLater();
            }
            QCOMPARE(column->count(), int(expected.size()));
            QCOMPARE(rowsOf(*column), expected);
        }
        QCOMPARE(column->isHidden(), expected.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(stacked(*column, 6), 5000);
        for (QWidget *row : std::as_const(expected)) {
            QTRY_VERIFY_WITH_TIMEOUT(row->isVisible(), 5000);
        }
    }

    // A wrapped text is as tall as its lines at the column's width, a narrower column
    // measures it again, and nothing above the rows asks a height for width: a layout
    // over them would measure every row at each pass.
    void wrappedRowsFollowTheWidth() {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *column = new BlockColumn(4, &window, 2);
        layout->addWidget(column);
        layout->addStretch(1);
        window.resize(600, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<QLabel *> texts;
        for (int i = 0; i < 3; ++i) {
            auto *text = new QLabel(QStringLiteral("A reason long enough to wrap. ").repeated(6));
            text->setWordWrap(true);
            column->appendRow(text);
            texts << text;
        }
        QVERIFY(!column->hasHeightForWidth());
        const auto fits = [&] {
            int top = 0;
            for (QLabel *text : std::as_const(texts)) {
                if (text->mapTo(column, QPoint()).y() != top || text->width() != column->width() ||
                    text->height() != text->heightForWidth(column->width())) {
                    return false;
                }
                top += text->height() + 4;
            }
            return column->height() == top - 4;
        };
        QTRY_VERIFY_WITH_TIMEOUT(fits(), 5000);
        const int wide = texts[0]->height();
        window.resize(300, 800);
        QTRY_VERIFY_WITH_TIMEOUT(column->width() < 300 && fits(), 5000);
        QVERIFY(texts[0]->height() > wide);
    }

    // A column its owner hid stays hidden while its rows are taken out, as a list being
    // retired a few rows a turn is.
    void hiddenColumnStaysHidden() {
        QWidget window;
        auto *column = new BlockColumn(0, &window, 2);
        for (int i = 0; i < 3; ++i) {
            column->appendRow(new CountedRow(10));
        }
        window.show();
        QVERIFY(column->isVisible());
        column->hide();
        while (column->count() > 0) {
            delete column->takeRow(column->count() - 1);
            QVERIFY(column->isHidden());
        }
    }

    // A row taken out of a block it leaves empty outlives the block until the event loop
    // runs, as a tile still answering its own click must.
    void takenRowOutlivesTheTurn() {
        BlockColumn column(0, nullptr, 2);
        auto *row = new QWidget();
        column.appendRow(row);
        const QPointer<QWidget> held(row);
        QCOMPARE(column.takeRow(0), row);
        QCOMPARE(column.count(), 0);
        QVERIFY(held);
        QTRY_VERIFY_WITH_TIMEOUT(!held, 5000);
        column.clear();
        QCOMPARE(column.count(), 0);
    }

    // A row made under appendParent() stays where it was made when appended, across the
    // start of a new block, so its styles are worked out once; the rows stay in order.
    void appendedRowsAreMadeInPlace() {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *column = new BlockColumn(4, &window, 3);
        layout->addWidget(column);
        layout->addStretch(1);
        window.resize(300, 800);
        window.show();
        QList<QWidget *> expected;
        for (int i = 0; i < 7; ++i) {
            QWidget *parent = column->appendParent();
            auto *row = new CountedRow(20);
            row->setParent(parent);
            column->appendRow(row);
            QCOMPARE(row->parentWidget(), parent);
            expected << row;
        }
        QCOMPARE(rowsOf(*column), expected);
        QTRY_VERIFY_WITH_TIMEOUT(stacked(*column, 4), 5000);
    }
};

QTEST_MAIN(BlockColumnTest)
#include "test_block_column.moc"
