#pragma once

#include <QStringList>
#include <QWidget>

// The two-tab bar of the profile page: the selected label in the primary colour over a
// 3-pixel underline across the whole tab, the other in grey; no divider line.
class CustomTabBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomTabBar)
public:
    CustomTabBar(const QStringList &labels, QWidget *parent = nullptr);

    int current() const { return m_current; }
    void setCurrent(int index);
    QWidget *tab(int index) const;

    QSize sizeHint() const override { return {240, 44}; }

Q_SIGNALS:
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_labels;
    QList<QWidget *> m_tabs;
    int m_current = 0;
};
