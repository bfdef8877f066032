#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// What a list shows when its load was not read: the reason and a Retry button, in place of
// an empty list that would read as "nothing there".
class LoadFailed final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadFailed)
public:
    LoadFailed(const QString &message, std::function<void()> retry, QWidget *parent = nullptr);

    QString message() const;
    void setMessage(const QString &message);

private:
    QLabel *m_message;
};
