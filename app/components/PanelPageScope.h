#pragma once

#include <QPointer>
#include <QWidget>

// Wraps a screen of the home shell's layers and tells everything inside it whether the
// screen stands as a pushed panel page (or a companion page) rather than the root screen
// or the module page. Headers ask it to choose their back button.
class PanelPageScope final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelPageScope)
public:
    explicit PanelPageScope(bool pushed, QWidget *parent = nullptr);

    bool pushed() const { return m_pushed; }
    void setPushed(bool pushed);

    // Takes screen in as its one child, filling the scope.
    void setScreen(QWidget *screen);
    QWidget *screen() const { return m_screen; }
    // Gives the screen back without a parent, hidden, so its owner decides its end.
    QWidget *takeScreen();

    // The nearest scope above context, or null.
    static PanelPageScope *of(const QWidget *context);
    // pushed of the nearest scope above context; false without one.
    static bool isPushedOf(const QWidget *context);

Q_SIGNALS:
    void pushedChanged(bool pushed);

private:
    bool m_pushed;
    QPointer<QWidget> m_screen;
};
