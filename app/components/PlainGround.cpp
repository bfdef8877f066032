/*
 * Fills the exposed parts of the widget with its palette's window colour, which setGround replaces
 * only when it differs.
 */
#include "components/PlainGround.h"

#include <QPaintEvent>
#include <QPainter>

#include "components/CardFace.h"

PlainGround::PlainGround(QWidget *parent) : QWidget(parent) {
    // Qt no longer clears the background before a paint, so paintEvent has to cover every exposed
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlainGround::setGround(const QColor &colour) {
    QPalette palette = this->palette();
    if (palette.color(QPalette::Window) != colour) {
        palette.setColor(QPalette::Window, colour);
        setPalette(palette);
        update();
    }
}

void PlainGround::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QColor colour = palette().color(QPalette::Window);
    for (const QRect &part : event->region()) {
        fillInBands(painter, part, colour);
    }
}
