#pragma once

#include <QWidget>

class QLineEdit;

// "Add New Category" of one type ("2" expense, "1" income): refuses an empty name and one
// the book already has among that type's top-level categories, and closes with the saved
// category (as a QVariant of ExpensesCategoryDatum).
class AddCategorySheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddCategorySheet)
public:
    explicit AddCategorySheet(QString transactionType, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    void _submit();

private:
    QString m_transactionType;
    QLineEdit *m_name;
};
