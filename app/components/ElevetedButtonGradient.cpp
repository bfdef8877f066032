/*
 * Draws a flat rounded button and turns a left click into one call of the caller's callback. The
 * constructor settles the fill colour and lays a text label over the widget. A press sets
 * m_pressed, which paintEvent shows as a dark layer; the release clears it and decides whether the
 * click counts.
 */
#include "components/ElevetedButtonGradient.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "components/BoxShape.h"
#include "components/TextElement.h"
#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"

ElevetedButtonGradient::ElevetedButtonGradient(const QString &text, const QColor &textcolor,
                                               Params params, QWidget *parent)
    : QWidget(parent), m_params(std::move(params)) {
    setObjectName(QStringLiteral("ElevetedButtonGradient"));
    const auto restyle = [this] {
        // A colour given by the caller wins over the palette; running this once below sets m_fill
        // before the first paint.
        m_fill = HexColor(!m_params.color.isEmpty() ? m_params.color
                          : appIsDark               ? QStringLiteral("#FFFFFF")
                                                    : appPrimaryColor);
        update();
    };
    restyle();
    ThemeNotifier::follow(this, restyle);
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    TextStyle style;
    style.font = AppFonts::font(QStringLiteral("Poppins"), 14, m_params.fontWeight, 1.0);
    style.color = textcolor;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new TextElement(text, style, this);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label);
}

void ElevetedButtonGradient::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = roundedBoxPath(rect(), CornerRadii::all(12));
    painter.fillPath(shape, m_fill);
    if (m_pressed) {
        // The ink of a press, over the fill and under the label.
        painter.fillPath(shape, QColor(0, 0, 0, 0x1F));
    }
}

void ElevetedButtonGradient::mousePressEvent(QMouseEvent *event) {
    // Pressing another button while the left one is held clears the flag, so that click no longer
    // counts.
    m_pressed = event->button() == Qt::LeftButton;
    update();
    event->accept();
}

void ElevetedButtonGradient::mouseReleaseEvent(QMouseEvent *event) {
    // Qt sends the release here even when the pointer has left the button, so dragging off before
    // letting go cancels the click.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton &&
                        rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    event->accept();
    // m_pressed is already cleared, so a dialog opened by the callback does not leave the button
    // drawn as pressed.
    if (tapped && m_params.onclick) {
        m_params.onclick();
    }
}
