/*
 * Sets up a FormTextField with an outlined border and a label, and passes the caller's formatters,
 * validator and callbacks on to it. The wrapper keeps only the field pointer; text stays with the
 * controller and later colour changes go straight to the field.
 */
#include "components/Inputtextwithlabeltext.h"

#include <QVBoxLayout>

#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"

Inputtextwithlabeltext::Inputtextwithlabeltext(TextInputAction textInputAction,
                                               TextEditingController *controller,
                                               FormatterList inputFormatters, const QString &label,
                                               KeyboardType type, Params params, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Inputtextwithlabeltext"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    const QColor ink = appIsDark ? QColor(Qt::white) : QColor(Qt::black);
    // One grey at 60 percent opacity serves the enabled, focused and disabled borders in both
    // palettes, so the theme refresh leaves the borders alone.
    QColor line = HexColor(QStringLiteral("#BDBDBD"));
    line.setAlphaF(0.6f);

    FieldLook look;
    look.enabled = {FieldBorderStyle::Kind::Outline, line, 1, 6};
    look.focused = look.enabled;
    look.disabled = look.enabled;
    look.error = {FieldBorderStyle::Kind::Outline, HexColor(QStringLiteral("#FF0000")), 1, 6};
    look.focusedError = look.error;
    look.textFont = AppFonts::font(QStringLiteral("Manrope"), 14, 400);
    look.textColor = ink;
    look.label = label;
    look.labelFont = AppFonts::font(QStringLiteral("Manrope"), 14, 700);
    look.labelColor = ink;
    look.errorFont = AppFonts::font(QStringLiteral("Manrope"), 12);
    // The label needs room inside the box while it has not floated.
    look.padding = QMargins(6, 12, 0, 12);
    look.minLines = 1;
    look.maxLines = 5;

    FieldBehaviour behaviour;
    behaviour.textInputAction = textInputAction;
    behaviour.inputFormatters = std::move(inputFormatters);
    behaviour.type = type;
    // params is this constructor's own copy, so its callbacks can be moved out; they must not be
    // read from it afterwards.
    behaviour.validator = std::move(params.validator);
    behaviour.validateOnInteraction = false;
    behaviour.onTapOutside = std::move(params.onTapOutside);
    m_field = new FormTextField(controller, std::move(look), std::move(behaviour), this);
    layout->addWidget(m_field);
    ThemeNotifier::follow(m_field, [field = m_field] {
        // The palette flag is read afresh here, as the ink computed above would still hold the
        // colour of the palette at construction. Text and label share one colour and have to
        // change together.
        FieldLook colours = field->look();
        colours.textColor = appIsDark ? QColor(Qt::white) : QColor(Qt::black);
        colours.labelColor = colours.textColor;
        field->setColours(colours);
    });
}
