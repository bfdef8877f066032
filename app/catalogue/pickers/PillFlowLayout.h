#pragma once

#include <QLayout>
#include <QList>

// Lays its widgets out left to right and wraps them onto further lines, the gaps the same
// both ways: the category pills.
class PillFlowLayout final : public QLayout {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PillFlowLayout)
public:
    explicit PillFlowLayout(int gap, QWidget *parent = nullptr);
    ~PillFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
};
