/*
 * Holds one screen at a time in a layout without margins and carries a pushed flag that widgets
 * inside find by walking up their parents. setScreen lets go of the old screen through takeScreen.
 * Both compare the screen's actual parent with this scope, because m_screen can still point at a
 * screen that has been moved elsewhere.
 */
#include "components/PanelPageScope.h"

#include <QVBoxLayout>

PanelPageScope::PanelPageScope(bool pushed, QWidget *parent) : QWidget(parent), m_pushed(pushed) {
    setObjectName(QStringLiteral("PanelPageScope"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void PanelPageScope::setPushed(bool pushed) {
    if (m_pushed == pushed) {
        return;
    }
    m_pushed = pushed;
    Q_EMIT pushedChanged(pushed);
}

void PanelPageScope::setScreen(QWidget *screen) {
    // Another shell's scope may have taken the screen in meanwhile: take it back.
    if (screen == m_screen && (screen == nullptr || screen->parentWidget() == this)) {
        return;
    }
    if (screen != m_screen) {
        takeScreen();
    }
    m_screen = screen;
    if (screen != nullptr) {
        layout()->addWidget(screen);
        screen->show();
    }
}

QWidget *PanelPageScope::takeScreen() {
    QWidget *screen = m_screen.data();
    m_screen.clear();
    // A screen that now sits under another parent is left as it is, since unparenting it here
    // would pull it out of its new place. The caller still gets the pointer.
    if (screen != nullptr && screen->parentWidget() == this) {
        layout()->removeWidget(screen);
        screen->hide();
        screen->setParent(nullptr);
    }
    return screen;
}

PanelPageScope *PanelPageScope::of(const QWidget *context) {
    // The walk starts at context itself, so a scope passed in finds itself.
    for (const QWidget *w = context; w != nullptr; w = w->parentWidget()) {
        if (auto *scope = qobject_cast<PanelPageScope *>(const_cast<QWidget *>(w))) {
            return scope;
        }
    }
    return nullptr;
}

bool PanelPageScope::isPushedOf(const QWidget *context) {
    const PanelPageScope *scope = of(context);
    return scope != nullptr && scope->pushed();
}
