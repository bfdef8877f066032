#pragma once

#include <QWidget>

#include <functional>

// The delete-account confirmation. While it is open the back action is refused; its
// close icon closes it.
class Alertbottomsheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Alertbottomsheet)
public:
    Alertbottomsheet(std::function<void()> onDelete, const QString &message,
                     QWidget *parent = nullptr);

    QWidget *deleteTile() const { return m_tile; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_tile = nullptr;
};
