#pragma once

#include <QList>
#include <QWidget>

// A column of many rows (cards, tiles) kept in blocks of a few dozen, each block a widget
// of its own, rows and blocks placed by hand instead of by layouts. A row is measured at
// the column's width (its height for that width, else its size hint) when its block
// changes, and no row reports a height for width upwards: a layout over every row would
// measure them all again at each change, at each width asked. Adding, replacing or
// removing a row places its block and moves the blocks under it; a new width measures
// every row again.
class BlockColumn final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BlockColumn)
public:
    // `spacing` between rows, blocks included; `blockRows` the rows a block holds at most.
    explicit BlockColumn(int spacing, QWidget *parent = nullptr, int blockRows = 40);
    ~BlockColumn() override;

    int count() const { return m_count; }
    QWidget *rowAt(int index) const;
    // Puts `row` at `index` (0 to count()); it becomes a child of a block.
    void insertRow(int index, QWidget *row);
    void appendRow(QWidget *row) { insertRow(m_count, row); }
    // The block an appended row goes into: a row made there from the first is not given a
    // new parent, whose styles would be worked out again for each of its parts.
    QWidget *appendParent();
    // Takes the row at `index` out of the column, leaving it where it is: the caller hides
    // or deletes it. A block left empty goes on a later turn, so a row still handling its
    // own click is not deleted under it.
    QWidget *takeRow(int index);
    // Deletes every row.
    void clear();
    // Empty, the column hides itself (it takes no place nor spacing in its layout) and
    // shows again with its first row; a column its owner hides stays hidden meanwhile.

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Block;
    // The block holding `index`; index count() is in the last block.
    int locate(int index) const;
    Block *makeBlock(int at);
    void splitBlock(int block);
    // Counts the rows before each block from `from` on.
    void renumber(int from);
    // Places the rows of the blocks that changed, then the blocks, on the next turn.
    void schedulePlace();
    void place();

    QList<Block *> m_list;
    int m_spacing;
    int m_blockRows;
    int m_count = 0;
    int m_height = 0;
    int m_minimumWidth = 0;
    int m_placedWidth = -1;
    bool m_placeQueued = false;
};
