#pragma once

#include <QWidget>

// "Delete Entry?": closes its route with true on "Delete", false on "Cancel" or the close
// icon, and nothing when dismissed.
class DeleteConfirmSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeleteConfirmSheet)
public:
    explicit DeleteConfirmSheet(QWidget *parent = nullptr);

private:
    void closeWith(bool answer);
};
