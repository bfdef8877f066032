#include "components/BlockColumn.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QResizeEvent>

#include <algorithm>

namespace {

// A row's height at `width`, as a column layout would give it.
int rowHeight(const QWidget *row, int width) {
    int height = row->hasHeightForWidth() ? row->heightForWidth(width) : -1;
    if (height < 0) {
        height = row->sizeHint().height();
    }
    return std::clamp(height, row->minimumHeight(), row->maximumHeight());
}

int rowWidth(const QWidget *row, int width) {
    return std::min(width, row->maximumWidth());
}

}  // namespace

// A block's rows one under another. A row shown, hidden or asking for another size marks
// the block for placing on the next turn.
class BlockColumn::Block final : public QWidget {
    Q_DISABLE_COPY_MOVE(Block)
public:
    explicit Block(BlockColumn *column) : QWidget(column), m_column(column) {}

    QList<QWidget *> rows;
    int first = 0;   // the column's rows before this block
    int height = 0;  // of the rows shown; -1 when none is
    int minimumWidth = 0;
    bool dirty = true;

    void placeRows(int width, int spacing) {
        int y = 0;
        bool any = false;
        int widest = 0;
        for (QWidget *row : std::as_const(rows)) {
            if (row->isHidden()) {
                continue;  // takes no place, as in a layout
            }
            const int w = rowWidth(row, width);
            const int h = rowHeight(row, w);
            y += any ? spacing : 0;
            row->setGeometry(0, y, w, h);
            y += h;
            any = true;
            widest = std::max({widest, row->minimumSizeHint().width(), row->minimumWidth()});
        }
        height = any ? y : -1;
        minimumWidth = widest;
        dirty = false;
    }

protected:
    bool event(QEvent *event) override {
        if (event->type() == QEvent::LayoutRequest) {
            dirty = true;
            m_column->schedulePlace();
            return true;
        }
        return QWidget::event(event);
    }

private:
    BlockColumn *m_column;
};

BlockColumn::BlockColumn(int spacing, QWidget *parent, int blockRows)
    : QWidget(parent), m_spacing(spacing), m_blockRows(std::max(2, blockRows)) {
    // As tall as its rows, whatever room the layout it stands in has.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Empty, the column takes no place (and no spacing) in the layout it stands in.
    hide();
}

BlockColumn::~BlockColumn() = default;

int BlockColumn::locate(int index) const {
    // The last block starting at or before index.
    const auto after =
        std::upper_bound(m_list.cbegin(), m_list.cend(), index,
                         [](int at, const Block *block) { return at < block->first; });
    return std::max(0, int(after - m_list.cbegin()) - 1);
}

void BlockColumn::renumber(int from) {
    int first = 0;
    if (from > 0) {
        const Block *before = m_list[from - 1];
        first = before->first + int(before->rows.size());
    }
    for (int i = from; i < m_list.size(); ++i) {
        m_list[i]->first = first;
        first += int(m_list[i]->rows.size());
    }
}

BlockColumn::Block *BlockColumn::makeBlock(int at) {
    auto *block = new Block(this);
    block->resize(width(), 0);
    block->show();
    m_list.insert(at, block);
    renumber(at);
    return block;
}

void BlockColumn::splitBlock(int index) {
    Block *from = m_list[index];
    Block *to = makeBlock(index + 1);
    const qsizetype half = from->rows.size() / 2;
    to->rows = from->rows.mid(half);
    from->rows.resize(half);
    for (QWidget *row : std::as_const(to->rows)) {
        const bool hidden = row->isHidden();
        row->setParent(to);
        if (!hidden) {
            row->show();
        }
    }
    from->dirty = true;
    renumber(index + 1);
}

QWidget *BlockColumn::appendParent() {
    if (m_list.isEmpty() || m_list.last()->rows.size() >= m_blockRows) {
        makeBlock(int(m_list.size()));
    }
    return m_list.last();
}

void BlockColumn::insertRow(int index, QWidget *row) {
    index = std::clamp(index, 0, m_count);
    if (m_count == 0 && isHidden()) {
        // Hidden, it has not had its width yet: the room its parent's layout leaves, so
        // that the first rows are not laid out at a width they never show at.
        const QWidget *parent = parentWidget();
        const QLayout *room = parent != nullptr ? parent->layout() : nullptr;
        if (room != nullptr && room->contentsRect().width() > 0) {
            resize(room->contentsRect().width(), height());
        }
    }
    if (m_list.isEmpty()) {
        makeBlock(0);
    }
    int block = locate(index);
    int at = index - m_list[block]->first;
    const int held = int(m_list[block]->rows.size());
    if (held >= m_blockRows) {
        if (block == m_list.size() - 1 && at == held) {
            // Rows added at the end start a block of their own.
            makeBlock(block + 1);
            ++block;
            at = 0;
        } else {
            splitBlock(block);
            const int kept = int(m_list[block]->rows.size());
            if (at > kept) {
                at -= kept;
                ++block;
            }
        }
    }
    Block *host = m_list[block];
    const bool hidden = row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (row->parentWidget() != host) {
        row->setParent(host);
    }
    host->rows.insert(at, row);
    host->dirty = true;
    ++m_count;
    renumber(block + 1);
    if (!hidden) {
        // Laid out once, at the width it gets, before it shows; its place follows.
        row->ensurePolished();
        const int w = rowWidth(row, width());
        row->resize(w, rowHeight(row, w));
        row->show();
    }
    if (m_count == 1) {
        show();  // it had no rows
    }
    // Placed at once: a paint coming before the next turn's placing would draw the new
    // row over another and then everything under it again.
    place();
}

QWidget *BlockColumn::rowAt(int index) const {
    if (index < 0 || index >= m_count) {
        return nullptr;
    }
    const Block *block = m_list[locate(index)];
    return block->rows[index - block->first];
}

QWidget *BlockColumn::takeRow(int index) {
    if (index < 0 || index >= m_count) {
        return nullptr;
    }
    const int at = locate(index);
    Block *block = m_list[at];
    QWidget *row = block->rows.takeAt(index - block->first);
    --m_count;
    if (block->rows.isEmpty()) {
        m_list.removeAt(at);
        block->hide();
        block->deleteLater();
        renumber(at);
    } else {
        block->dirty = true;
        renumber(at + 1);
    }
    if (m_count == 0) {
        hide();
    }
    place();
    return row;
}

void BlockColumn::clear() {
    qDeleteAll(m_list);
    m_list.clear();
    m_count = 0;
    hide();
    place();
}

void BlockColumn::schedulePlace() {
    if (!m_placeQueued) {
        m_placeQueued = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
}

void BlockColumn::place() {
    m_placeQueued = false;
    const int w = width();
    const bool newWidth = w != m_placedWidth;
    m_placedWidth = w;
    int y = 0;
    bool any = false;
    int widest = 0;
    for (Block *block : std::as_const(m_list)) {
        if (newWidth || block->dirty) {
            block->placeRows(w, m_spacing);
        }
        if (block->height < 0) {
            block->setGeometry(0, y, w, 0);
            continue;
        }
        y += any ? m_spacing : 0;
        block->setGeometry(0, y, w, block->height);
        y += block->height;
        any = true;
        widest = std::max(widest, block->minimumWidth);
    }
    if (y != m_height || widest != m_minimumWidth) {
        m_height = y;
        m_minimumWidth = widest;
        updateGeometry();
    }
}

QSize BlockColumn::sizeHint() const {
    return {m_minimumWidth, m_height};
}

QSize BlockColumn::minimumSizeHint() const {
    return sizeHint();
}

bool BlockColumn::event(QEvent *event) {
    if (event->type() == QEvent::LayoutRequest) {
        place();
        return true;
    }
    return QWidget::event(event);
}

void BlockColumn::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (event->size().width() != m_placedWidth) {
        place();
    }
}
