#include "components/FocusOnOpen.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

const char *const kPreferred = "tandiroFocusOnOpen";

bool reachable(const QWidget *w, const QWidget *page) {
    return w->isVisibleTo(page) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus &&
           w->width() > 0 && w->height() > 0;
}

bool editable(const QWidget *w) {
    if (const auto *line = qobject_cast<const QLineEdit *>(w)) {
        return !line->isReadOnly();
    }
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w)) {
        return !plain->isReadOnly();
    }
    if (const auto *rich = qobject_cast<const QTextEdit *>(w)) {
        return !rich->isReadOnly();
    }
    return false;
}

// A field that opens a list or suggestions as it gains the focus, or that is part of a
// choice widget, is left to the user's click.
bool opensOnFocus(const QWidget *w, const QWidget *page) {
    for (const QWidget *up = w->parentWidget(); up != nullptr && up != page;
         up = up->parentWidget()) {
        if (qobject_cast<const QComboBox *>(up) != nullptr ||
            qobject_cast<const QAbstractSpinBox *>(up) != nullptr ||
            up->inherits("DropdownTextfieldBase") || up->inherits("AutoCompleteFieldBase") ||
            up->inherits("WindowOverlay")) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace FocusOnOpen {

void prefer(QWidget *field) {
    if (field != nullptr) {
        field->setProperty(kPreferred, true);
    }
}

bool isPreferred(const QWidget *field) {
    return field != nullptr && field->property(kPreferred).toBool();
}

QWidget *target(QWidget *page) {
    if (page == nullptr) {
        return nullptr;
    }
    const QList<QWidget *> inside = page->findChildren<QWidget *>();
    for (QWidget *w : inside) {
        if (isPreferred(w) && reachable(w, page)) {
            return w;
        }
    }
    // The first field in the order Tab walks; widgets outside the page's chain (a page not
    // yet in a window) fall back to the order they were made in.
    for (QWidget *w = page->nextInFocusChain(); w != nullptr && w != page;
         w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w)) {
            continue;
        }
        if (editable(w) && reachable(w, page) && !opensOnFocus(w, page)) {
            return w;
        }
    }
    return page;
}

bool holdsFocus(const QWidget *page) {
    const QWidget *focus = QApplication::focusWidget();
    return page != nullptr && focus != nullptr && (focus == page || page->isAncestorOf(focus));
}

void enter(QWidget *page) {
    if (page == nullptr || !page->isVisible() || !page->isEnabled()) {
        return;
    }
    // Focus on the page itself still moves to a field the page has built since.
    if (holdsFocus(page) && QApplication::focusWidget() != page) {
        return;
    }
    QWidget *to = target(page);
    // A label with the focus makes itself a text control that takes the mouse presses
    // meant for what holds it (a sheet dragged down); it is left to its holder.
    if (to == page && qobject_cast<QLabel *>(page) != nullptr) {
        return;
    }
    if (to != QApplication::focusWidget()) {
        to->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace FocusOnOpen
