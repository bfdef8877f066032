/*
 * Arranges cards of unequal height in columns, putting the next card into the column with the
 * smallest estimated total. Estimates choose the column and real heights set the vertical
 * position, so a card does not change column when its measured height changes. The lists m_items
 * and m_estimates run in parallel and must be changed together. Measuring and placing share
 * doLayout, so the reported height matches the arrangement.
 */
#include "restaurant/floor/MasonryLayout.h"

#include <QHash>
#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

#include "restaurant/rules/FloorRules.h"

MasonryLayout::MasonryLayout(QWidget *parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items but not the card widgets; takeAt returns null once the list is empty,
// which ends the loop.
MasonryLayout::~MasonryLayout() {
    while (QLayoutItem *item = takeAt(0)) {
        delete item;
    }
}

void MasonryLayout::setGaps(int gap, int side, int bottom) {
    m_gap = gap;
    m_side = side;
    m_bottom = bottom;
    invalidate();
}

void MasonryLayout::addCard(QWidget *card, int estimate) {
    addChildWidget(card);
    // Each layout pass asks every card's height at the real width and at the size hint's:
    // an item that keeps the last few answers spares re-laying the cards' texts each time.
    m_items.append(new QWidgetItemV2(card));
    m_estimates.append(estimate);
    invalidate();
}

// Replaces the cards while reusing the items of those that stay, with the heights they remember.
// For a card that is dropped the item is deleted, but the widget is left as it is.
void MasonryLayout::setCards(const QList<QWidget *> &cards, const QList<int> &estimates) {
    // The same cards with the same estimates: nothing to place again, so no layout pass
    // walks every card and nothing moves or repaints.
    // std::equal, not QList's ==: Qt 6.4 compares two empty lists with memcmp on null data.
    if (cards.size() == m_items.size() && estimates.size() == cards.size() &&
        std::equal(estimates.cbegin(), estimates.cend(), m_estimates.cbegin(),
                   m_estimates.cend())) {
        bool same = true;
        for (qsizetype i = 0; same && i < cards.size(); ++i) {
            same = m_items.at(i)->widget() == cards.at(i);
        }
        if (same) {
            return;
        }
    }
    QHash<QWidget *, QLayoutItem *> kept;
    for (QLayoutItem *item : std::as_const(m_items)) {
        // Items without a widget, and second items for the same widget, are not carried over.
        if (item->widget() != nullptr && !kept.contains(item->widget())) {
            kept.insert(item->widget(), item);
        } else {
            delete item;
        }
    }
    m_items.clear();
    m_estimates.clear();
    for (qsizetype i = 0; i < cards.size(); ++i) {
        // Taking removes the entry, so what remains in kept after the loop belongs to dropped
        // cards.
        QLayoutItem *item = kept.take(cards.at(i));
        if (item == nullptr) {
            addChildWidget(cards.at(i));
            item = new QWidgetItemV2(cards.at(i));
        }
        m_items.append(item);
        // A list of estimates shorter than the cards is filled up with the default estimate.
        m_estimates.append(i < estimates.size() ? estimates.at(i) : restro::cardEstimate(0));
    }
    qDeleteAll(kept);
    invalidate();
}

void MasonryLayout::setEstimate(QWidget *card, int estimate) {
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->widget() == card && m_estimates.at(i) != estimate) {
            m_estimates[i] = estimate;
            invalidate();
        }
    }
}

void MasonryLayout::addItem(QLayoutItem *item) {
    m_items.append(item);
    m_estimates.append(restro::cardEstimate(0));
}

QLayoutItem *MasonryLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// Ownership of the item passes to the caller, and its estimate goes too, so the two lists stay
// aligned.
QLayoutItem *MasonryLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    m_estimates.removeAt(index);
    return m_items.takeAt(index);
}

// Hidden cards are left out, so positions in the result count visible cards, not items.
QList<int> MasonryLayout::columnsOfCards(int width) const {
    QList<int> visible;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (!m_items.at(i)->isEmpty()) {
            visible << m_estimates.at(i);
        }
    }
    return restro::placeCards(visible, columnsFor(width));
}

QSize MasonryLayout::sizeHint() const {
    return QSize(400, doLayout(QRect(0, 0, 400, 0), false));
}

QSize MasonryLayout::minimumSize() const {
    return QSize(100, 0);
}

int MasonryLayout::heightForWidth(int width) const {
    return doLayout(QRect(0, 0, width, 0), false);
}

void MasonryLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

// At least one column, or columnWidth would divide by zero.
int MasonryLayout::columnsFor(int width) const {
    return m_columns ? std::max(1, m_columns(width)) : restro::gridColumns(width);
}

// With width 400, side 16, gap 12 and two columns: (400 - 32 - 12) / 2 = 178.
int MasonryLayout::columnWidth(int width) const {
    const int columns = columnsFor(width);
    return std::max(1, (width - 2 * m_side - (columns - 1) * m_gap) / columns);
}

int MasonryLayout::doLayout(const QRect &rect, bool apply) const {
    const int columns = columnsFor(rect.width());
    const int columnWidth = this->columnWidth(rect.width());
    QList<int> estimated(columns, 0);
    QList<int> real(columns, 0);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        QLayoutItem *item = m_items.at(i);
        if (item->isEmpty()) {
            continue;
        }
        // Ties go to the leftmost column. Estimates 100, 80 and 50 in two columns land in columns
        // 0, 1 and 1, leaving totals of 100 and 130.
        const auto lowest = std::min_element(estimated.begin(), estimated.end());
        const int column = int(lowest - estimated.begin());
        *lowest += m_estimates.at(i);
        const int height = item->hasHeightForWidth() ? item->heightForWidth(columnWidth)
                                                     : item->sizeHint().height();
        if (apply) {
            item->setGeometry(QRect(rect.x() + m_side + column * (columnWidth + m_gap),
                                    rect.y() + real[column], columnWidth, height));
        }
        real[column] += height + m_gap;
    }
    // The tallest column still includes the gap after its last card; without visible cards the
    // height is just m_bottom.
    return *std::max_element(real.begin(), real.end()) + m_bottom;
}
