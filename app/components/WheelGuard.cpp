/*
 * Filters the application's events so that a wheel turn over an unfocused input scrolls the page
 * around it. A Polish event first takes wheel focus away from such inputs; later a Wheel event is
 * either left to the widget or re-sent to the enclosing scroll area's viewport and swallowed. The
 * single filter belongs to the application.
 */
#include "components/WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The data widget the wheel would change, when it is one the guard keeps.
QWidget *guarded(QObject *object) {
    if (auto *combo = qobject_cast<QComboBox *>(object)) {
        return combo;
    }
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(object)) {
        return spin;
    }
    if (auto *slider = qobject_cast<QAbstractSlider *>(object)) {
        // A scroll bar is a slider too, but turning the wheel over it is meant to scroll, so it is
        // left out.
        return qobject_cast<QScrollBar *>(slider) != nullptr ? nullptr : slider;
    }
    return nullptr;
}

QAbstractScrollArea *scrollAreaAround(QWidget *widget) {
    for (QWidget *w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w)) {
            return area;
        }
        // The search ends at the widget's own window, so a dialog never scrolls the page that
        // opened it.
        if (w->isWindow()) {
            break;
        }
    }
    return nullptr;
}

// Focus may sit on an inner child, such as the line edit of a spin box, and still counts as the
// widget's.
bool focused(const QWidget *widget) {
    const QWidget *focus = QApplication::focusWidget();
    return focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
}

class WheelGuardFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Polish) {
            // The wheel must not focus them, or the first turn would unlock them.
            if (QWidget *widget = guarded(watched);
                widget != nullptr && widget->focusPolicy() == Qt::WheelFocus) {
                widget->setFocusPolicy(Qt::StrongFocus);
            }
            return false;
        }
        if (event->type() != QEvent::Wheel) {
            return false;
        }
        QWidget *widget = guarded(watched);
        if (widget == nullptr || focused(widget)) {
            return false;
        }
        QAbstractScrollArea *area = scrollAreaAround(widget);
        // With no page to scroll, the widget keeps the wheel.
        if (area == nullptr) {
            return false;
        }
        // The page scrolls on as if the widget were not there.
        auto *wheel = static_cast<QWheelEvent *>(event);
        QWidget *viewport = area->viewport();
        // The position must be in the viewport's coordinates, as the viewport is the new receiver.
        const QPointF at = widget->mapTo(viewport, wheel->position());
        QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                           wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                           wheel->source(), wheel->pointingDevice());
        QCoreApplication::sendEvent(viewport, &passed);
        // Returning true stops the original event, so the widget's value stays as it was.
        return true;
    }
};

// The QPointer turns null when the application deletes the filter, so it never dangles.
QPointer<WheelGuardFilter> &filter() {
    static QPointer<WheelGuardFilter> instance;
    return instance;
}

}  // namespace

namespace WheelGuard {

void install() {
    if (filter() || qApp == nullptr) {
        return;
    }
    filter() = new WheelGuardFilter(qApp);
    qApp->installEventFilter(filter());
}

bool installed() {
    return !filter().isNull();
}

}  // namespace WheelGuard
