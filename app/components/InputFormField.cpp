/*
 * Builds a search box from two layers: this widget paints a rounded background, and a
 * FormTextField above it draws the border, text, hint and icons. The constructor fixes the look
 * and behaviour once, then registers a refresh with ThemeNotifier that recomputes the
 * palette-dependent colours. The background colour lives here in m_background, so a palette change
 * has to update both this widget and the field.
 */
#include "components/InputFormField.h"

#include <QPainter>
#include <QVBoxLayout>

#include "components/BoxShape.h"
#include "components/FormTextField.h"
#include "components/MaterialIcon.h"
#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"

InputFormField::InputFormField(TextEditingController *controller,
                               std::function<void(const QString &)> onChanged, QWidget *prefixIcon,
                               QWidget *suffixIcon, const QString &hint, qreal radius,
                               Params params, QWidget *parent)
    : QWidget(parent), m_radius(radius) {
    setObjectName(QStringLiteral("InputFormField"));
    // Captures decocolor by value because the theme refresh calls this again after the
    // constructor's params are gone. The dark palette ignores decocolor; an empty one gives white
    // in the light palette.
    const auto background = [decocolor = params.decocolor] {
        return HexColor(appIsDark             ? QStringLiteral("#1D262C")
                        : decocolor.isEmpty() ? QStringLiteral("#FFFFFF")
                                              : decocolor);
    };
    m_background = background();
    auto *layout = new QVBoxLayout(this);
    // These margins are repeated in paintEvent, which has to leave out the same strip for the
    // background to sit exactly behind the field.
    layout->setContentsMargins(15, 0, 15, 14);

    const QColor line = HexColor(QStringLiteral("#D1E4E8"));
    FieldLook look;
    look.enabled = {FieldBorderStyle::Kind::Outline, appIsDark ? QColor(Qt::white) : line, 1,
                    radius};
    // Focus keeps the pale line in both palettes. In the light one it equals the enabled border,
    // so only the tint of a MaterialIcon prefix shows the focus there.
    look.focused = {FieldBorderStyle::Kind::Outline, line, 1, radius};
    look.disabled = look.focused;
    look.error = {FieldBorderStyle::Kind::Outline, Qt::red, 1, radius};
    look.focusedError = look.error;
    look.textFont = AppFonts::font(QStringLiteral("Poppins"), 12, 400);
    look.textColor = appIsDark ? QColor(Qt::white) : QColor(Qt::black);
    look.hint = hint;
    look.hintFont = look.textFont;
    look.hintColor = HexColor(QStringLiteral("#9393C1"));
    look.errorFont = AppFonts::font(QStringLiteral("Poppins"), 12, 600);
    look.errorColor = HexColor(QStringLiteral("#FF0000"));
    look.padding = QMargins(8, 8, 8, 8);  // dense

    FieldBehaviour behaviour;
    behaviour.onChanged = std::move(onChanged);
    behaviour.prefixIcon = prefixIcon;
    behaviour.suffixIcon = suffixIcon;
    behaviour.prefixIconMinimum = QSize(36, 20);
    behaviour.suffixIconMinimum = QSize(20, 20);
    m_field = new FormTextField(controller, std::move(look), std::move(behaviour), this);
    layout->addWidget(m_field);
    ThemeNotifier::follow(this, [this, background, line] {
        m_background = background();
        // Starts from the field's current look and replaces just the two colours that depend on
        // the palette; the hint and the other borders are the same in both.
        FieldLook colours = m_field->look();
        colours.enabled.color = appIsDark ? QColor(Qt::white) : line;
        colours.textColor = appIsDark ? QColor(Qt::white) : QColor(Qt::black);
        m_field->setColours(colours);
        update();
    });

    // The cast gives null for a missing prefix or another kind of widget, which then keeps its own
    // colours.
    if (auto *icon = qobject_cast<MaterialIcon *>(prefixIcon)) {
        const auto tint = [icon](bool focused) {
            icon->setColor(
                HexColor(focused ? QStringLiteral("#000000") : QStringLiteral("#858597")));
        };
        // Sets the unfocused grey at once, since the signal reports only later changes of focus.
        tint(false);
        connect(m_field, &FormTextField::focusChanged, icon, tint);
    }
}

void InputFormField::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With a widget of 300 by 60 the box starts at x 15 and measures 270 by 46, the area the
    // layout margins leave to the field.
    const QRectF box = QRectF(rect()).adjusted(15, 0, -15, -14);
    painter.fillPath(roundedBoxPath(box, CornerRadii::all(m_radius)), m_background);
}
