#pragma once

#include <QPointer>
#include <QWidget>

// Layouts that follow the window's width, not the widget's own, hear the window's resizes
// through an event filter; this moves the filter when the widget lands in another window.
inline void watchWindow(QWidget *self, QPointer<QWidget> &watched) {
    if (watched == self->window()) {
        return;
    }
    if (watched) {
        watched->removeEventFilter(self);
    }
    watched = self->window();
    watched->installEventFilter(self);
}
