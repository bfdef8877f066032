#pragma once

#include <QLayout>
#include <QList>

#include <functional>

// The floor grid: a fixed number of columns from the width, each card going to the column
// whose estimated height is lowest (estimates given per card, not measured, so a card
// never jumps when its real height settles).
class MasonryLayout final : public QLayout {
public:
    explicit MasonryLayout(QWidget *parent = nullptr);
    ~MasonryLayout() override;
    Q_DISABLE_COPY_MOVE(MasonryLayout)

    // Adds a card with its estimated height.
    void addCard(QWidget *card, int estimate);
    void setEstimate(QWidget *card, int estimate);
    // Exactly these cards, in this order: a card already in keeps the heights measured for
    // it, so a grid that grows a few cards at a time measures only the new ones.
    void setCards(const QList<QWidget *> &cards, const QList<int> &estimates);
    // Another grid's rule for the number of columns at a width (the floor's by default).
    void setColumnRule(std::function<int(int)> rule) { m_columns = std::move(rule); }
    // Another grid's gaps: between cards, at the sides and below the last card.
    void setGaps(int gap, int side, int bottom);
    // How wide each column is at a width of the grid.
    int columnWidth(int width) const;
    // The column each card went to at the last layout, in card order.
    QList<int> columnsOfCards(int width) const;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    int doLayout(const QRect &rect, bool apply) const;
    int columnsFor(int width) const;

    QList<QLayoutItem *> m_items;
    QList<int> m_estimates;
    std::function<int(int)> m_columns;
    int m_gap = 10;
    int m_side = 16;
    int m_bottom = 20;
};
