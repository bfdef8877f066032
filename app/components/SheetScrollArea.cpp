#include "components/SheetScrollArea.h"

#include <QEvent>
#include <QScrollBar>

SheetScrollArea::SheetScrollArea(QWidget *parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("SheetScrollArea"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize SheetScrollArea::sizeHint() const {
    const QWidget *body = widget();
    if (body == nullptr) {
        return QScrollArea::sizeHint();
    }
    const int frame = 2 * frameWidth();
    const int bar = verticalScrollBar()->sizeHint().width();
    return body->sizeHint() + QSize(frame + bar, frame);
}

QSize SheetScrollArea::minimumSizeHint() const {
    // A few lines of the fields; the rest scrolls.
    return {QScrollArea::minimumSizeHint().width(), 80};
}

bool SheetScrollArea::eventFilter(QObject *watched, QEvent *event) {
    // setWidget filters the body's events here: a body that grew asks for room again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}
