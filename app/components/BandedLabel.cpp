#include "components/BandedLabel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {
// A band's spans stay well under the raster engine's threshold for its thread pool.
constexpr int kBand = 24;
}  // namespace

BandedLabel::BandedLabel(QWidget *parent) : QLabel(parent) {}

bool BandedLabel::event(QEvent *event) {
    const bool handled = QLabel::event(event);
    // The style sheet marks the label for Qt to draw its ground whole on each polish.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
        setAttribute(Qt::WA_StyledBackground, false);
    }
    return handled;
}

void BandedLabel::paintEvent(QPaintEvent *event) {
    {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        const QRect exposed = event->rect();
        for (int top = exposed.top(); top <= exposed.bottom(); top += kBand) {
            painter.setClipRect(QRect(exposed.left(), top, exposed.width(),
                                      std::min(kBand, exposed.bottom() + 1 - top)));
            style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
        }
    }
    QLabel::paintEvent(event);
}
