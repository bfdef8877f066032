#include "components/WindowOverlay.h"

#include <QKeyEvent>
#include <QMouseEvent>

WindowOverlay::WindowOverlay(QWidget *anchor, bool dismissible)
    : QWidget(anchor->window()), m_window(anchor->window()), m_dismissible(dismissible) {
    setObjectName(QStringLiteral("WindowOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    if (!dismissible) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(m_window->rect());
    m_window->installEventFilter(this);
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
        setMask(QRegion());
    }
    panel->show();
}

void WindowOverlay::placePanel(const QRect &geometry) {
    if (m_panel) {
        m_panel->setGeometry(geometry);
        if (!m_dismissible) {
            setMask(QRegion(geometry));
        }
    }
}

QRect WindowOverlay::rectInWindow(const QWidget *widget) {
    const QPoint topLeft = widget->mapTo(widget->window(), QPoint(0, 0));
    return {topLeft, widget->size()};
}

void WindowOverlay::close() {
    if (m_closing) {
        return;
    }
    m_closing = true;
    hide();
    Q_EMIT closed();
    deleteLater();
}

QList<WindowOverlay *> WindowOverlay::openOn(const QWidget *window) {
    QList<WindowOverlay *> open;
    for (WindowOverlay *layer :
         window->findChildren<WindowOverlay *>(QString(), Qt::FindDirectChildrenOnly)) {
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
    event->accept();
    if (m_dismissible && !(m_panel && m_panel->geometry().contains(event->position().toPoint()))) {
        close();
    }
}

void WindowOverlay::keyPressEvent(QKeyEvent *event) {
    if (m_dismissible && event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
