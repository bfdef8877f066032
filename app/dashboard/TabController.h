#pragma once

#include <QObject>

// Which of a fixed number of tabs is selected. The point-of-sale screens keep one in the
// business state so a screen built later finds the tab the user was on.
class TabController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TabController)
public:
    TabController(int length, int initialIndex, QObject *parent = nullptr);

    int length() const { return m_length; }
    int index() const { return m_index; }
    // Out of range does nothing.
    void setIndex(int index);

Q_SIGNALS:
    void indexChanged(int index);

private:
    int m_length;
    int m_index;
};
