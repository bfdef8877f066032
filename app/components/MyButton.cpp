/*
 * Builds and paints a rounded, filled button and runs a callback when it is tapped. The
 * constructor takes the fill from a colour string, then lays out either a lone caption or a label
 * beside an icon; the two layouts differ in how they treat ink and minimum width. Fill and border
 * change together in setFill and paintEvent draws from them, so a later change needs an update(),
 * as followFill does. The children let mouse events through, so press and release both reach this
 * widget, where m_pressed links them.
 */
#include "components/MyButton.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "components/Regular.h"
#include "components/TapLog.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"

namespace {

// The dark palette's page surface, which shows through a translucent fill.
const QColor kDarkSurface(0x1D, 0x26, 0x2C);

// Relative luminance on the sRGB scale, from 0 for black to 1 for white. Each channel is made
// linear before it is weighted. Alpha is ignored, so a translucent colour has to be blended first.
qreal luminance(const QColor &c) {
    const auto channel = [](qreal v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

QColor MyButton::labelColor(const QColor &fill, const QString &textcolor) {
    if (!appIsDark) {
        return HexColor(textcolor);
    }
    // The blend with the page decides, not the fill alone. White at alpha 0.1 becomes about (0.20,
    // 0.23, 0.26) with a luminance near 0.04 and gets white ink; opaque white has luminance 1 and
    // gets black.
    const qreal a = fill.alphaF();
    const QColor seen = QColor::fromRgbF(float(fill.redF() * a + kDarkSurface.redF() * (1 - a)),
                                         float(fill.greenF() * a + kDarkSurface.greenF() * (1 - a)),
                                         float(fill.blueF() * a + kDarkSurface.blueF() * (1 - a)));
    // White on a light fill (a white "Cancel") would not read.
    return luminance(seen) > 0.45 ? QColor(Qt::black) : QColor(Qt::white);
}

MyButton::MyButton(const QString &color, const QString &text, const QString &textcolor,
                   Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params)), m_textcolor(textcolor) {
    setObjectName(QStringLiteral("MyButton"));
    // Reads opacity and border from m_params, and must come before the caption, whose ink is
    // worked out from m_fill.
    setFill(color);

    setFixedHeight(qMax(0, qRound(m_params.height)));
    if (m_params.width) {
        // A ceiling rather than a fixed width: minimumSizeHint asks for no width in this case, so
        // a tight row can still narrow the button.
        setMaximumWidth(qMax(0, qRound(*m_params.width)));
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A lone caption has the whole row to itself, so mainAxisAlignment and isiconfirst play no
    // part here.
    if (m_params.icon == nullptr) {
        Regular::Params label{.color = labelColor(m_fill, textcolor).name(QColor::HexArgb),
                              .fontWeight = m_params.fontWeight};
        auto *caption = new Regular(text, m_params.textsize, label, this);
        // The fill is the caller's; the ink that reads on it depends on the theme.
        caption->followThemeColor([this] { return labelColor(m_fill, m_textcolor); });
        m_label = caption;
        // Without this the label would be the widget under the pointer and the press would go to
        // it first.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_label);
        return;
    }
    // The style takes textcolor as given, without labelColor, and followFill leaves this label
    // alone too.
    TextStyle style = Regular::styleOf(
        m_params.textsize, {.color = textcolor, .fontWeight = m_params.fontWeight, .lines = 1});
    style.scaleDown = true;
    auto *label = new TextElement(text, style, this);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setContentsMargins(4, 0, 4, 0);
    m_label = label;
    // As a child the icon is deleted together with the button.
    m_params.icon->setParent(this);
    m_params.icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    const Qt::Alignment along = m_params.mainAxisAlignment;
    // Free space goes on the side away from the alignment: right puts it before the content, left
    // after it, centre on both sides.
    if (along & (Qt::AlignHCenter | Qt::AlignRight)) {
        row->addStretch(1);
    }
    if (m_params.isiconfirst) {
        row->addWidget(m_params.icon);
        row->addSpacing(4);
        row->addWidget(label, 0);
        row->addSpacing(4);
    } else {
        row->addSpacing(4);
        row->addWidget(label, 0);
        row->addSpacing(4);
        row->addWidget(m_params.icon);
    }
    if (along & (Qt::AlignHCenter | Qt::AlignLeft)) {
        row->addStretch(1);
    }
}

void MyButton::setFill(const QString &color) {
    m_fill = HexColor(color);
    // Clamped because setAlphaF takes 0 to 1 only.
    m_fill.setAlphaF(float(qBound(0.0, m_params.opacity, 1.0)));
    // An explicit border wins whole. The default one is made from the colour string again, not
    // from m_fill, so opacity does not fade it.
    m_border = m_params.border.value_or(
        BoxBorder{HexColor(m_params.bordercolor.isEmpty() ? color : m_params.bordercolor), 1});
}

void MyButton::followFill(std::function<QString()> color) {
    // The lambda owns the colour function, so it can run now and again after this call has
    // returned.
    const auto apply = [this, color = std::move(color)] {
        setFill(color());
        // The label's own follower may have run before the fill changed.
        if (m_params.icon == nullptr && m_label != nullptr) {
            m_label->setColor(labelColor(m_fill, m_textcolor));
        }
        update();
    };
    apply();
    ThemeNotifier::follow(this, apply);
}

MyButton *MyButton::followAccent() {
    followFill([] { return appPrimaryColor; });
    return this;
}

QSize MyButton::sizeHint() const {
    if (m_params.width) {
        return QSize(qRound(*m_params.width), qRound(m_params.height));
    }
    // The larger of the two is taken, so the preferred width does not fall below the minimum one.
    return QSize(qMax(QWidget::sizeHint().width(), minimumSizeHint().width() + 16),
                 qRound(m_params.height));
}

QSize MyButton::minimumSizeHint() const {
    // A label beside an icon shrinks to fit instead; a given width is the button's own.
    if (m_params.width || m_params.icon != nullptr || m_label == nullptr ||
        m_label->text().isEmpty()) {
        return QSize(0, qRound(m_params.height));
    }
    return QSize(m_label->sizeHint().width() + 16, qRound(m_params.height));
}

void MyButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const CornerRadii radii = CornerRadii::all(m_params.borderRadius);
    painter.fillPath(roundedBoxPath(box, radii), m_fill);
    if (m_border.width > 0) {
        // A stroke straddles its path, so the path moves in by half the width and its radius
        // shrinks as much. Width 2 and radius 10 give an inset of 1 and radius 9, and the outer
        // edge of the stroke meets the edge of the fill.
        const qreal half = m_border.width / 2;
        painter.setPen(QPen(m_border.color, m_border.width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedBoxPath(box.adjusted(half, half, -half, -half),
                                        CornerRadii::all(qMax(0.0, m_params.borderRadius - half))));
    }
}

void MyButton::mousePressEvent(QMouseEvent *event) {
    // Pressing another button while the left one is held clears the flag and so calls the tap off.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void MyButton::mouseReleaseEvent(QMouseEvent *event) {
    // Qt sends the release to the pressed widget even when the pointer has left it; the test on
    // rect() lets the user drag off to cancel.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    // Cleared before the callback runs, so events handled during it find no press pending.
    m_pressed = false;
    event->accept();
    if (tapped) {
        runTap(m_params.onclick);
    }
}
