#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractItemView;
class QKeyEvent;

// A transparent layer over the whole top-level window that holds a floating panel
// (a drop-down list, a suggestion panel): a child widget of the window, not a popup
// window of its own, so it behaves alike on every platform. A press outside the
// panel closes it when it is dismissible; Escape closes the topmost layer whatever has
// the focus. While it is the topmost layer, the arrow keys move through the list in its
// panel and Enter chooses the row they reached (or, from the panel's own search field,
// the first row), as a click would. It deletes itself once closed.
class WindowOverlay final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowOverlay)
public:
    // Opens over the window of anchor. A non-dismissible layer lets every press
    // through to what lies below it, so only its panel takes input.
    explicit WindowOverlay(QWidget *anchor, bool dismissible = true);
    ~WindowOverlay() override;

    // The panel (taken over) and where it goes, in window coordinates.
    void setPanel(QWidget *panel);
    QWidget *panel() const { return m_panel; }
    void placePanel(const QRect &geometry);
    // Where the anchor lies, in window coordinates.
    static QRect rectInWindow(const QWidget *widget);

    // Closes at once (no-op when already closed); emits closed().
    void close();
    bool isClosing() const { return m_closing; }
    bool isDismissible() const { return m_dismissible; }

    // The open layers of a window, for tests.
    static QList<WindowOverlay *> openOn(const QWidget *window);

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class WindowOverlayKeys;
    // The list the keys drive, and what they do; true when the key was taken.
    QAbstractItemView *keyList() const;
    bool takeKey(QKeyEvent *event, QWidget *receiver);
    void placeKeyCursor();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_keyCursor;
    QPointer<QWidget> m_panel;
    bool m_dismissible;
    bool m_closing = false;
};
