#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "models/RestaurantModels.h"

class DishListView;
class QHBoxLayout;
class QLineEdit;
class QScrollArea;
class QStackedWidget;

// The food menu: the categories as chips ("All" first, the others dragged into a new order
// after a press and hold), a dish search, and the dishes of the chosen category.
class FoodCategoryAdd final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FoodCategoryAdd)

public:
    explicit FoodCategoryAdd(QWidget *parent = nullptr);

    static qint64 _sortOrderOf(const MenuListDatum &label);
    static bool _sameOrder(const QList<MenuListDatum> &a, const QList<MenuListDatum> &b);
    static QList<MenuListDatum> _sortedCategories(const QList<MenuListDatum> &labels);
    // The move of a dropped chip, positions counted without "All"; the new order goes to
    // the server at once. Returns the ids sent (ids that are no whole numbers left out).
    QList<qint64> _onReorderCategories(int oldIndex, int newIndex);

    const QString &selectedKey() const { return m_selectedKey; }
    const std::optional<QList<MenuListDatum>> &shownOrder() const { return m_shown; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void _buildCategories();
    QWidget *_buildCategoryChip(const QString &label, const QString &key, bool selected,
                                std::optional<MenuListDatum> editable);
    void _filteredItems();
    void _onEditCategoryTap(const MenuListDatum &label);
    void _onAddCategoryTap();
    void drop(QWidget *chip, const QPoint &releaseInChip);

    QString m_selectedKey = QStringLiteral("all");
    QString m_search;
    std::optional<QList<MenuListDatum>> m_shown;
    QStackedWidget *m_chipsOrDots = nullptr;
    QScrollArea *m_chipScroll = nullptr;
    QWidget *m_chipHost = nullptr;
    QHBoxLayout *m_chips = nullptr;
    QList<QWidget *> m_chipWidgets;
    QLineEdit *m_searchField = nullptr;
    QStackedWidget *m_dishesOrNone = nullptr;
    DishListView *m_dishes = nullptr;
    // The press on a chip: a tap, or after the hold a drag.
    QPointer<QWidget> m_pressed;
    bool m_dragging = false;
    QTimer m_hold;
};
