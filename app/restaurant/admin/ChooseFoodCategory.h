#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/async/Completion.h"

class DishListView;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// A food category made or edited: its name and the dishes in it. Closes with true after a
// save; the restaurant state then holds the labels (and the last created one).
class ChooseFoodCategory final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChooseFoodCategory)

public:
    struct Args {
        std::optional<QString> menuId{};  // given: the category edited
        std::optional<QString> sortOrder{};
        std::optional<QString> labelName{};
        QList<qint64> productIds{};
    };

    explicit ChooseFoodCategory(Args args, QWidget *parent = nullptr);

    // As an adaptive sheet over context; done gets true after a save, else false.
    static void open(QWidget *context, Args args, Completion<bool> done = {});

    bool isEditing() const { return m_args.menuId.has_value(); }
    // The ticked dish ids in the order they were ticked.
    const QList<qint64> &selectedItemIds() const { return m_order; }
    // The name rule: the message the name gets, or empty when it may be saved.
    QString nameError(const QString &text) const;
    QString saveLabel() const;

private:
    void rebuild();
    void _toggle(const QModelIndex &index);
    void _onSave();

    Args m_args;
    QList<qint64> m_order;
    QSet<qint64> m_selected;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameError = nullptr;
    QStackedWidget *m_items = nullptr;
    DishListView *m_list = nullptr;
    QPushButton *m_save = nullptr;
};
