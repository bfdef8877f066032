/*
 * Switches off the automatic background of scroll area viewports and bodies when they are shown,
 * through an event filter on the application. The filter finds the area that a shown widget is or
 * belongs to, and clear() treats both its parts. It returns false throughout, so events still
 * reach their receivers.
 */
#include "components/ScrollBodies.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>

namespace {

bool choseItsFill(const QWidget *w) {
    return w->testAttribute(Qt::WA_SetPalette) || !w->styleSheet().isEmpty();
}

void clear(QScrollArea *area) {
    if (choseItsFill(area)) {
        return;
    }
    for (QWidget *part : {area->viewport(), area->widget()}) {
        // The body is null in an area without one. QScrollArea::setWidget() turns this flag on, so
        // it has to be cleared after that call.
        if (part != nullptr && part->autoFillBackground() && !choseItsFill(part)) {
            part->setAutoFillBackground(false);
        }
    }
}

class ScrollBodyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) {
            return false;
        }
        auto *widget = static_cast<QWidget *>(watched);
        if (auto *area = qobject_cast<QScrollArea *>(widget)) {
            clear(area);
        } else if (QWidget *viewport = widget->parentWidget(); viewport != nullptr) {
            // A body set after the area was shown.
            if (auto *holder = qobject_cast<QScrollArea *>(viewport->parentWidget());
                holder != nullptr && holder->widget() == widget) {
                // A body's parent is the viewport and its grandparent the area; the widget()
                // comparison leaves out other children of the viewport.
                clear(holder);
            }
        }
        return false;
    }
};

}  // namespace

namespace ScrollBodies {

void install() {
    static QPointer<ScrollBodyFilter> filter;
    // A call before the application exists does nothing, and a later one can still install. The
    // application owns the filter, and the QPointer turns null when it is destroyed.
    if (!filter && qApp != nullptr) {
        filter = new ScrollBodyFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

}  // namespace ScrollBodies
