#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

// A column of many rows (cards, tiles) kept in blocks of a few dozen, each block a widget
// with a layout of its own. Adding, replacing or removing a row lays out its block and the
// short column of blocks; one layout over every row would lay them all out again each time.
class BlockColumn final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BlockColumn)
public:
    // `spacing` between rows, blocks included; `blockRows` the rows a block holds at most.
    explicit BlockColumn(int spacing, QWidget *parent = nullptr, int blockRows = 40);

    int count() const { return m_count; }
    QWidget *rowAt(int index) const;
    // Puts `row` at `index` (0 to count()); it becomes a child of a block.
    void insertRow(int index, QWidget *row);
    void appendRow(QWidget *row) { insertRow(m_count, row); }
    // Takes the row at `index` out of the column, leaving it where it is: the caller hides
    // or deletes it. A block left empty goes on a later turn, so a row still handling its
    // own click is not deleted under it.
    QWidget *takeRow(int index);
    // Deletes every row.
    void clear();

private:
    struct Block {
        QWidget *host;
        QVBoxLayout *rows;
    };
    // The block holding `index` and the index within it; index count() is the last
    // block's end.
    std::pair<int, int> locate(int index) const;
    Block makeBlock(int at);
    void splitBlock(int block);
    void updateShown();

    QVBoxLayout *m_blocks;
    QList<Block> m_list;
    int m_spacing;
    int m_blockRows;
    int m_count = 0;
};
