/*
 * Lays a widget over a whole window to carry a panel, and closes it on a press outside or on
 * Escape. The constructor covers the window and shows the layer; setPanel then adopts the panel
 * and placePanel positions it, in that order. Key presses come through one application-wide
 * filter, which finds the window's topmost visible layer and asks its takeKey to close it or to
 * move through the panel's list. Closing goes through close(), which hides the layer, emits closed
 * and defers deletion.
 */
#include "components/WindowOverlay.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>

#include "core/container/AppGlobals.h"

// One application filter for every open layer: the keys reach the topmost layer of the
// window they are typed in, wherever the focus is (a field of the page, the panel's
// search box, nothing).
class WindowOverlayKeys final : public QObject {
public:
    using QObject::QObject;

    // Called by each new layer; the static QPointer keeps it to one filter, as two would handle a
    // key twice.
    static void install() {
        static QPointer<WindowOverlayKeys> filter;
        if (!filter && qApp != nullptr) {
            filter = new WindowOverlayKeys(qApp);
            qApp->installEventFilter(filter);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Window objects that are not widgets can receive the same press first; skipping them
        // leaves it to the widget.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
            return false;
        }
        auto *receiver = static_cast<QWidget *>(watched);
        QWidget *window = receiver->window();
        if (window == nullptr) {
            return false;
        }
        const QList<WindowOverlay *> open = WindowOverlay::openOn(window);
        // Later children lie on top, and raise() moves a layer to the end of its siblings, so the
        // walk goes backwards. The first visible layer alone decides; those beneath it are not
        // asked.
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            if ((*it)->isVisible()) {
                return (*it)->takeKey(static_cast<QKeyEvent *>(event), receiver);
            }
        }
        return false;
    }
};

namespace {

// The row the arrow keys reached, drawn over the list whatever its rows paint.
class KeyCursor final : public QWidget {
public:
    explicit KeyCursor(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("WindowOverlayKeyCursor"));
        // Clicks pass through to the row underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = appIsDark ? QColor(Qt::white) : QColor(0x21, 0x96, 0xF3);
        QColor fill = ink;
        fill.setAlpha(36);
        painter.setPen(QPen(ink, 1.5));
        painter.setBrush(fill);
        // The inset keeps the 1.5 pixel outline from being cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
};

bool isTextField(const QWidget *w) {
    return qobject_cast<const QLineEdit *>(w) != nullptr ||
           qobject_cast<const QPlainTextEdit *>(w) != nullptr;
}

}  // namespace

// Any widget of the window will do as the anchor: the layer becomes a child of its top-level
// window and covers all of it.
WindowOverlay::WindowOverlay(QWidget *anchor, bool dismissible)
    : QWidget(anchor->window()), m_window(anchor->window()), m_dismissible(dismissible) {
    setObjectName(QStringLiteral("WindowOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Until it has a panel, a layer that cannot be dismissed lets the mouse through to the page.
    if (!dismissible) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(m_window->rect());
    // The window's resize events are the layer's cue to resize with it.
    m_window->installEventFilter(this);
    WindowOverlayKeys::install();
    show();
    raise();
}

WindowOverlay::~WindowOverlay() {
    if (m_window) {
        m_window->removeEventFilter(this);
    }
}

void WindowOverlay::setPanel(QWidget *panel) {
    m_panel = panel;
    panel->setParent(this);
    if (!m_dismissible) {
        // Only the panel takes input; the layer around it lets presses through.
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // An empty region removes the mask; placePanel then cuts the layer down to the panel's
        // rectangle.
        setMask(QRegion());
    }
    panel->show();
}

// Does nothing before setPanel. The geometry is in the layer's coordinates, which match the
// window's because the layer starts at its top left corner.
void WindowOverlay::placePanel(const QRect &geometry) {
    if (m_panel) {
        m_panel->setGeometry(geometry);
        if (!m_dismissible) {
            // The mask must follow each move of the panel, or the panel would be clipped to its
            // former place.
            setMask(QRegion(geometry));
        }
    }
}

// Gives a rectangle that can be used to place a panel beside a widget, however deeply the widget
// is nested.
QRect WindowOverlay::rectInWindow(const QWidget *widget) {
    const QPoint topLeft = widget->mapTo(widget->window(), QPoint(0, 0));
    return {topLeft, widget->size()};
}

void WindowOverlay::close() {
    if (m_closing) {
        return;
    }
    // Set before the signal, so a handler that calls close() again returns at once and closed is
    // emitted a single time.
    m_closing = true;
    hide();
    Q_EMIT closed();
    // Deletion waits for the event loop, because close() may be running inside this layer's own
    // mouse or key handler.
    deleteLater();
}

QList<WindowOverlay *> WindowOverlay::openOn(const QWidget *window) {
    QList<WindowOverlay *> open;
    for (WindowOverlay *layer :
         window->findChildren<WindowOverlay *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A closing layer stays a child until it is deleted, so it has to be skipped here or it
        // would still be counted as open.
        if (!layer->isClosing()) {
            open << layer;
        }
    }
    return open;
}

bool WindowOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::Resize) {
        setGeometry(m_window->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void WindowOverlay::mousePressEvent(QMouseEvent *event) {
    // Accepting keeps the press from travelling on to the window behind, even when it does not
    // close the layer.
    event->accept();
    if (m_dismissible && !(m_panel && m_panel->geometry().contains(event->position().toPoint()))) {
        close();
    }
}

// The first visible item view with a model in the panel is the one the keys drive; it is looked up
// each time, so the panel may swap its lists.
QAbstractItemView *WindowOverlay::keyList() const {
    if (!m_panel) {
        return nullptr;
    }
    for (QAbstractItemView *view : m_panel->findChildren<QAbstractItemView *>()) {
        if (view->isVisible() && view->model() != nullptr) {
            return view;
        }
    }
    return nullptr;
}

// Moves the highlight onto the view's current row, or hides it when there is none.
void WindowOverlay::placeKeyCursor() {
    QAbstractItemView *view = keyList();
    const QModelIndex current = view != nullptr ? view->currentIndex() : QModelIndex();
    if (!current.isValid()) {
        if (m_keyCursor) {
            m_keyCursor->hide();
        }
        return;
    }
    // The highlight is a child of one viewport, so a different list needs a new one.
    if (!m_keyCursor || m_keyCursor->parentWidget() != view->viewport()) {
        delete m_keyCursor.data();
        m_keyCursor = new KeyCursor(view->viewport());
    }
    // Scrolling comes first, because visualRect depends on the scroll position.
    view->scrollTo(current);
    m_keyCursor->setGeometry(view->visualRect(current));
    m_keyCursor->show();
    m_keyCursor->raise();
}

// Returns true when the key is used up, which stops it from reaching the receiver; false lets it
// go on as normal typing.
bool WindowOverlay::takeKey(QKeyEvent *event, QWidget *receiver) {
    if (m_closing) {
        return false;
    }
    const int key = event->key();
    // Keys of the number pad carry KeypadModifier, which is ignored so that its Enter works like
    // Return.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Handled before the list is looked up, so Escape also works for a panel without one;
    // m_dismissible is not consulted here.
    if (key == Qt::Key_Escape && plain) {
        close();
        return true;
    }
    QAbstractItemView *view = keyList();
    const int rows = view != nullptr ? view->model()->rowCount(view->rootIndex()) : 0;
    if (view == nullptr || rows == 0 || !plain) {
        return false;
    }
    const QModelIndex current = view->currentIndex();
    // With no current row the count starts at -1, so the first Down lands on row 0.
    int row = current.isValid() ? current.row() : -1;
    switch (key) {
        case Qt::Key_Down:
            row = qMin(rows - 1, row + 1);
            break;
        case Qt::Key_Up:
            row = qMax(0, row - 1);
            break;
        case Qt::Key_PageDown:
            // In a list of 10 rows, row 7 goes to 9 and not 12; with no current row the jump
            // starts from 0 and lands on 5.
            row = qMin(rows - 1, qMax(0, row) + 5);
            break;
        case Qt::Key_PageUp:
            row = qMax(0, row - 5);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // A row the keys reached; from the panel's own search box, the first one found.
            const bool inPanel = m_panel && m_panel->isAncestorOf(receiver);
            // Without a chosen row, Enter is left to the receiver unless it was typed in a text
            // field of the panel.
            if (!current.isValid() && !(inPanel && isTextField(receiver))) {
                return false;
            }
            const QModelIndex chosen =
                current.isValid() ? current : view->model()->index(0, 0, view->rootIndex());
            // Emitting the view's own signal runs the same handlers as a mouse click.
            Q_EMIT view->clicked(chosen);
            return true;
        }
        default:
            return false;
    }
    // Rows are counted under the view's root index, so a list showing a branch of a model works
    // too.
    view->setCurrentIndex(view->model()->index(row, 0, view->rootIndex()));
    placeKeyCursor();
    return true;
}

// Handles Escape whatever its modifiers, when the key reaches the layer itself; takeKey takes the
// plain press earlier.
void WindowOverlay::keyPressEvent(QKeyEvent *event) {
    if (m_dismissible && event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
