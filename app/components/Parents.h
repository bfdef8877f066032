#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// A screen's body inside the window's safe area with only the side insets: the screen
// runs to the top and bottom edges but keeps clear of what covers the window's sides.
// A desktop window reports no insets, so there the child fills the wrapper.
class Parents final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Parents)
public:
    // Takes the child (and ownership of it).
    explicit Parents(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }

protected:
    bool event(QEvent *event) override;

private:
    void applyInsets();

    QPointer<QWidget> m_child;
    QVBoxLayout *m_layout;
};
