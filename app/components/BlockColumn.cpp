#include "components/BlockColumn.h"

#include <QVBoxLayout>

#include <algorithm>

BlockColumn::BlockColumn(int spacing, QWidget *parent, int blockRows)
    : QWidget(parent), m_spacing(spacing), m_blockRows(std::max(2, blockRows)) {
    m_blocks = new QVBoxLayout(this);
    m_blocks->setContentsMargins(0, 0, 0, 0);
    m_blocks->setSpacing(spacing);
    // Empty, the column takes no place (and no spacing) in the layout it stands in.
    hide();
}

std::pair<int, int> BlockColumn::locate(int index) const {
    if (index >= m_count) {
        const int last = int(m_list.size()) - 1;
        return {last, last < 0 ? 0 : m_list[last].rows->count()};
    }
    int first = 0;
    for (int block = 0; block < m_list.size(); ++block) {
        const int rows = m_list[block].rows->count();
        if (index < first + rows) {
            return {block, index - first};
        }
        first += rows;
    }
    return {int(m_list.size()) - 1, 0};
}

BlockColumn::Block BlockColumn::makeBlock(int at) {
    auto *host = new QWidget(this);
    auto *rows = new QVBoxLayout(host);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(m_spacing);
    m_blocks->insertWidget(at, host);
    host->show();
    const Block block{host, rows};
    m_list.insert(at, block);
    return block;
}

void BlockColumn::splitBlock(int block) {
    QVBoxLayout *from = m_list[block].rows;
    const int half = from->count() / 2;
    QVBoxLayout *to = makeBlock(block + 1).rows;
    while (from->count() > half) {
        QLayoutItem *item = from->takeAt(half);
        QWidget *row = item->widget();
        delete item;
        to->addWidget(row);
    }
}

void BlockColumn::insertRow(int index, QWidget *row) {
    index = std::clamp(index, 0, m_count);
    if (m_list.isEmpty()) {
        makeBlock(0);
    }
    auto [block, at] = locate(index);
    const int held = m_list[block].rows->count();
    if (held >= m_blockRows) {
        if (block == m_list.size() - 1 && at == held) {
            // Rows added at the end start a block of their own.
            makeBlock(block + 1);
            ++block;
            at = 0;
        } else {
            splitBlock(block);
            const int kept = m_list[block].rows->count();
            if (at > kept) {
                at -= kept;
                ++block;
            }
        }
    }
    m_list[block].rows->insertWidget(at, row);
    ++m_count;
    updateShown();
}

QWidget *BlockColumn::rowAt(int index) const {
    if (index < 0 || index >= m_count) {
        return nullptr;
    }
    const auto [block, at] = locate(index);
    return m_list[block].rows->itemAt(at)->widget();
}

QWidget *BlockColumn::takeRow(int index) {
    if (index < 0 || index >= m_count) {
        return nullptr;
    }
    const auto [block, at] = locate(index);
    QLayoutItem *item = m_list[block].rows->takeAt(at);
    QWidget *row = item->widget();
    delete item;
    --m_count;
    if (m_list[block].rows->count() == 0) {
        QWidget *host = m_list[block].host;
        m_blocks->removeWidget(host);
        m_list.removeAt(block);
        host->hide();
        host->deleteLater();
    }
    updateShown();
    return row;
}

void BlockColumn::clear() {
    for (const Block &block : std::as_const(m_list)) {
        m_blocks->removeWidget(block.host);
        delete block.host;
    }
    m_list.clear();
    m_count = 0;
    updateShown();
}

void BlockColumn::updateShown() {
    if (isHidden() != (m_count == 0)) {
        setVisible(m_count > 0);
    }
}
