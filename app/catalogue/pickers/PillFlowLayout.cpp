/*
 * A wrapping layout in which place() does both the measuring and the positioning, so the height
 * promised for a width agrees with the lines drawn. It owns its layout items, while the widgets in
 * them belong to their parent widget.
 */
#include "catalogue/pickers/PillFlowLayout.h"

#include <QWidget>

PillFlowLayout::PillFlowLayout(int gap, QWidget *parent) : QLayout(parent), m_gap(gap) {
    setContentsMargins(0, 0, 0, 0);
}

PillFlowLayout::~PillFlowLayout() {
    // takeAt() gives null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0)) {
        delete item;
    }
}

void PillFlowLayout::addItem(QLayoutItem *item) {
    m_items << item;
}

QLayoutItem *PillFlowLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *PillFlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// A dry run: the lines are worked out for this width and nothing moves.
int PillFlowLayout::heightForWidth(int width) const {
    return place(QRect(0, 0, width, 0), false);
}

QSize PillFlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    return size;
}

QSize PillFlowLayout::sizeHint() const {
    return minimumSize();
}

void PillFlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

int PillFlowLayout::place(const QRect &rect, bool apply) const {
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->widget() != nullptr && item->widget()->isHidden()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        // right() is x + width - 1, hence the + 1. With width 100, gap 12 and three pills of 40 by
        // 36, the second ends at 92 and fits; the third would end at 144 and wraps, for a height
        // of 36 + 12 + 36 = 84. The first pill of a line stays there even if it is too wide.
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + m_gap;
            lineHeight = 0;
        }
        if (apply) {
            item->setGeometry(QRect(QPoint(x, y), hint));
        }
        x += hint.width() + m_gap;
        lineHeight = qMax(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}
