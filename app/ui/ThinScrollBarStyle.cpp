/*
 * Replaces the scroll bars of the base style with thin ones that lie over the content and are
 * drawn only while in use. install() wraps the application's style, and polish() then gives each
 * scroll area a helper that widens its viewport under the vertical bar. A property on the bar
 * links the two: it stops a second helper and makes pixelMetric() report no overlap, so the
 * overlap is not counted twice. Geometry comes from subControlRect(), which drawing uses too.
 */
#include "ui/ThinScrollBarStyle.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include "core/container/AppGlobals.h"

namespace {
constexpr int kThinBarExtent = 8;
constexpr int kThinBarMinHandle = 28;
constexpr int kThinBarInset = 2;
// Set on a vertical bar whose area lays it over the content by margins.
constexpr char kBarOverByMargins[] = "thinBarOverByMargins";

// The area's margins are its own to set; a member pointer taken here may set them.
struct ThinBarMargins : QAbstractScrollArea {
    static void set(QAbstractScrollArea *area, const QMargins &margins) {
        void (QAbstractScrollArea::*setMargins)(const QMargins &) =
            &ThinBarMargins::setViewportMargins;
        (area->*setMargins)(margins);
    }
};

// Widens the viewport under the vertical bar while the bar shows, as an overlap would.
class BarOverContent final : public QObject {
public:
    // Being a child of the area, the helper is deleted with it. follow() is called once here
    // because the range may already be set and send no signal.
    explicit BarOverContent(QScrollArea *area) : QObject(area), m_area(area) {
        QScrollBar *bar = area->verticalScrollBar();
        bar->setProperty(kBarOverByMargins, true);
        connect(bar, &QAbstractSlider::rangeChanged, this, &BarOverContent::follow);
        follow();
    }

private:
    void follow() {
        QScrollBar *bar = m_area->verticalScrollBar();
        // As the area decides whether the bar shows: a transient bar shows whenever there is
        // something to scroll, unless it is switched off.
        const bool shown =
            m_area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
            bar->minimum() < bar->maximum() &&
            bar->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar) != 0;
        // A negative margin makes the viewport larger: with a bar 8 wide, -8 lets the content
        // reach under the whole bar.
        const int right = shown ? -bar->sizeHint().width() : 0;
        if (right != m_right) {
            // Stored before the margins are set, since the new layout can change the bar's range
            // and call follow() again from inside; the nested call then sees the current value.
            m_right = right;
            ThinBarMargins::set(m_area, QMargins(0, 0, right, 0));
        }
    }

    QScrollArea *m_area;
    int m_right = 0;
};

}  // namespace

ThinScrollBarStyle::ThinScrollBarStyle(QStyle *base) : QProxyStyle(base) {}

void ThinScrollBarStyle::install() {
    if (qobject_cast<ThinScrollBarStyle *>(QApplication::style()) != nullptr) {
        return;
    }
    // A new instance of the same style, because the proxy takes ownership of its base while the
    // style in use belongs to the application.
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new ThinScrollBarStyle(base));
}

void ThinScrollBarStyle::polish(QWidget *widget) {
    QProxyStyle::polish(widget);
    // Item views keep the overlap: their bars stay clear of their headers by it.
    auto *area = qobject_cast<QScrollArea *>(widget);
    // A widget can be polished more than once; the property set by the helper keeps it to one
    // helper for each bar.
    if (area != nullptr && !area->verticalScrollBar()->property(kBarOverByMargins).toBool()) {
        new BarOverContent(area);
    }
}

int ThinScrollBarStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                    const QWidget *widget) const {
    switch (metric) {
        case PM_ScrollView_ScrollBarOverlap:
            if (widget != nullptr && widget->property(kBarOverByMargins).toBool()) {
                return 0;
            }
            return QProxyStyle::pixelMetric(metric, option, widget);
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
        // Transient bars are laid over the content instead of taking room beside it.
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
        // The handle's share of the bar is the page's share of the whole content: length 200,
        // range 0 to 300 and page 100 give 200 * 100 / 400 = 50. The 64-bit product cannot
        // overflow as an int one could.
        handle = int(qint64(length) * bar->pageStep / (range + bar->pageStep));
        // The lower bound drops to the bar's length when that is under 28, since qBound() needs
        // its minimum not to exceed its maximum.
        handle = qBound(qMin(kThinBarMinHandle, length), handle, length);
    }
    // The handle travels over what it leaves free: with handle 50 and position 150 of 300 it
    // starts at 75 of 150. The page areas are then 0 to 75 and 125 to 200, so the three parts fill
    // the bar without gaps.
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
        // There are no arrow buttons, so these parts are empty and the groove is the whole bar.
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
    // Drawing nothing leaves the content under an idle bar visible. A bar with nothing to scroll
    // is not drawn even under the pointer.
    if (!active || bar->maximum <= bar->minimum) {
        return;
    }
    const bool engaged =
        (bar->activeSubControls & SC_ScrollBarSlider) != 0 || (bar->state & State_Sunken) != 0;
    QRectF handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    // The inset affects only the drawing: in a bar 8 wide the handle is drawn 4 wide with a radius
    // of 2, while the slider area of subControlRect() keeps the full width.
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
