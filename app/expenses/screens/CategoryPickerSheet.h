#pragma once

#include <QWidget>

#include <optional>

class ExpensesProvider;
class QVBoxLayout;

// "Select Category": the book's top-level categories of one kind (and those of no kind),
// the marked one checked; a row closes the sheet with its category (a QVariant of
// ExpensesCategoryDatum). "Add New Category" opens the add sheet and stays open: a saved
// category shows up in the list, not chosen.
class CategoryPickerSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryPickerSheet)
public:
    CategoryPickerSheet(bool isExpense, std::optional<qint64> markedId, QWidget *parent = nullptr);

    // The names of the rows shown, in order.
    QStringList rowNames() const;

private:
    void rebuild();
    void _openAddCategory();

    bool m_isExpense;
    std::optional<qint64> m_markedId;
    ExpensesProvider *m_book;
    QWidget *m_list;
    QVBoxLayout *m_rows;
};
