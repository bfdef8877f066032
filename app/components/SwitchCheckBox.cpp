/*
 * Paints a check box as a switch and makes its whole area clickable. State, toggling and signals
 * stay with QCheckBox; the painting only reads checked, enabled and focus. The size hint, the
 * track and the knob follow from the constants below.
 */
#include "components/SwitchCheckBox.h"

#include <QPainter>

#include "core/container/AppGlobals.h"

namespace {
constexpr qreal kSwitchTrackWidth = 40;
constexpr qreal kSwitchTrackHeight = 22;
constexpr qreal kSwitchKnobInset = 3;
}  // namespace

SwitchCheckBox::SwitchCheckBox(QWidget *parent, QColor onColor, QColor offColor)
    : QCheckBox(parent), m_on(onColor), m_off(offColor) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchCheckBox::sizeHint() const {
    // Leaves 2 pixels around the track, where the focus ring is drawn.
    return {qRound(kSwitchTrackWidth) + 4, qRound(kSwitchTrackHeight) + 4};
}

bool SwitchCheckBox::hitButton(const QPoint &pos) const {
    // QCheckBox would ask the style for its hit area, which need not match this drawing.
    return rect().contains(pos);
}

void SwitchCheckBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track((width() - kSwitchTrackWidth) / 2, (height() - kSwitchTrackHeight) / 2,
                       kSwitchTrackWidth, kSwitchTrackHeight);
    QColor trackColor = isChecked() ? m_on : m_off;
    if (!isEnabled()) {
        trackColor.setAlphaF(0.45);
    }
    p.setBrush(trackColor);
    p.drawRoundedRect(track, kSwitchTrackHeight / 2, kSwitchTrackHeight / 2);
    // The knob is 22 - 2 * 3 = 16 wide; in a widget 44 wide it starts at 5 when off and at 23 when
    // on.
    const qreal knob = kSwitchTrackHeight - 2 * kSwitchKnobInset;
    const qreal x =
        isChecked() ? track.right() - kSwitchKnobInset - knob : track.left() + kSwitchKnobInset;
    const QRectF knobRect(x, track.top() + kSwitchKnobInset, knob, knob);
    p.setBrush(QColor(0, 0, 0, 50));
    // Shadow first, so the knob covers all but its lower edge.
    p.drawEllipse(knobRect.translated(0, 1));
    p.setBrush(appIsDark ? QColor(0x21, 0x21, 0x21) : QColor(Qt::white));
    p.drawEllipse(knobRect);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        p.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), kSwitchTrackHeight / 2 + 1.5,
                          kSwitchTrackHeight / 2 + 1.5);
    }
}
