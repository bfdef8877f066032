#include "ui/ThinScrollBarStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include "core/container/AppGlobals.h"

namespace {
constexpr int kThinBarExtent = 8;
constexpr int kThinBarMinHandle = 28;
constexpr int kThinBarInset = 2;
}  // namespace

ThinScrollBarStyle::ThinScrollBarStyle(QStyle *base) : QProxyStyle(base) {}

void ThinScrollBarStyle::install() {
    if (qobject_cast<ThinScrollBarStyle *>(QApplication::style()) != nullptr) {
        return;
    }
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new ThinScrollBarStyle(base));
}

int ThinScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                    const QWidget *widget) const {
    switch (metric) {
        case PM_ScrollBarExtent:
            return kThinBarExtent;
        case PM_ScrollBarSliderMin:
            return kThinBarMinHandle;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int ThinScrollBarStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                  QStyleHintReturn *returnData) const {
    if (hint == SH_ScrollBar_Transient) {
        return 1;
    }
    if (hint == SH_ScrollBar_ContextMenu) {
        return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect ThinScrollBarStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                         SubControl subControl, const QWidget *widget) const {
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
    const QRect whole = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? whole.width() : whole.height();
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int handle = length;
    if (range > 0) {
        handle = int(qint64(length) * bar->pageStep / (range + bar->pageStep));
        handle = qBound(qMin(kThinBarMinHandle, length), handle, length);
    }
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                              length - handle, bar->upsideDown);
    const auto span = [&](int from, int size) {
        return horizontal ? QRect(whole.left() + from, whole.top(), size, whole.height())
                          : QRect(whole.left(), whole.top() + from, whole.width(), size);
    };
    switch (subControl) {
        case SC_ScrollBarSlider:
            return span(start, handle);
        case SC_ScrollBarGroove:
            return whole;
        case SC_ScrollBarSubPage:
            return span(0, start);
        case SC_ScrollBarAddPage:
            return span(start + handle, length - start - handle);
        case SC_ScrollBarAddLine:
        case SC_ScrollBarSubLine:
        case SC_ScrollBarFirst:
        case SC_ScrollBarLast:
        default:
            return {};
    }
}

void ThinScrollBarStyle::drawComplexControl(ComplexControl control,
                                            const QStyleOptionComplex *option, QPainter *painter,
                                            const QWidget *widget) const {
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || bar == nullptr) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // A transient bar carries State_On while it has just scrolled; under the pointer it
    // stays too.
    const bool active = (bar->state & (State_On | State_MouseOver | State_Sunken)) != 0;
    if (!active || bar->maximum <= bar->minimum) {
        return;
    }
    const bool engaged =
        (bar->activeSubControls & SC_ScrollBarSlider) != 0 || (bar->state & State_Sunken) != 0;
    QRectF handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    handle.adjust(kThinBarInset, kThinBarInset, -kThinBarInset, -kThinBarInset);
    const QColor ink = appIsDark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    QColor colour = ink;
    colour.setAlphaF(engaged ? 0.55 : 0.32);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    const qreal radius = qMin(handle.width(), handle.height()) / 2;
    painter->drawRoundedRect(handle, radius, radius);
    painter->restore();
}
