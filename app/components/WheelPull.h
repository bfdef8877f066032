#pragma once

#include <QObject>

#include <functional>

class QAbstractScrollArea;

// The desktop's pull to refresh: a wheel turned up while the list is at its top runs
// `refresh`. Lives as long as the list's viewport.
class WheelPull final : public QObject {
    Q_OBJECT
public:
    static void attach(QAbstractScrollArea *list, std::function<void()> refresh);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WheelPull(QAbstractScrollArea *list, std::function<void()> refresh);

    QAbstractScrollArea *m_list;
    std::function<void()> m_refresh;
};
