/*
 * Builds an underlined field whose colours follow the theme. The constructor fills a FieldLook and
 * a FieldBehaviour for the theme in force and moves them into a FormTextField. It then registers a
 * callback that recolours that field on theme changes, so a theme colour has to be set in both
 * places.
 */
#include "components/TextFormFieldUnderline.h"

#include <QVBoxLayout>

#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"

TextFormFieldUnderline::TextFormFieldUnderline(TextEditingController *controller,
                                               std::function<void()> onTap, bool readOnly,
                                               Params params, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TextFormFieldUnderline"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QColor ink = appIsDark ? QColor(Qt::white) : QColor(Qt::black);

    FieldLook look;
    look.enabled = {FieldBorderStyle::Kind::Underline, ink, 1, 4};
    // Focused and disabled copy the enabled line, so neither state changes the underline; the
    // copies must come after enabled is set.
    look.focused = look.enabled;
    look.disabled = look.enabled;
    look.error = {FieldBorderStyle::Kind::Underline, Qt::red, 1, 4};
    look.focusedError = look.error;
    look.fill = HexColor(appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF"));
    look.textFont = AppFonts::font(QStringLiteral("Manrope"), 14);
    look.textColor = ink;
    look.errorFont = AppFonts::font(QStringLiteral("Manrope"), 12);
    look.padding = QMargins(10, 10, 10, 10);
    // No line limit, which lets the field grow with its text.
    look.maxLines = std::nullopt;

    FieldBehaviour behaviour;
    behaviour.onTap = std::move(onTap);
    behaviour.readOnly = readOnly;
    behaviour.autofocus = params.autofocus;
    behaviour.showCursor = params.showCursor;
    behaviour.suffix = params.suffix;
    behaviour.validator = std::move(params.validator);
    behaviour.textInputAction = TextInputAction::Next;
    m_field = new FormTextField(controller, std::move(look), std::move(behaviour), this);
    layout->addWidget(m_field);
    // Starts from the field's present look and replaces just the theme's colours, so fonts,
    // padding and the red error lines carry over. The callback captures the field, not this
    // widget, and is registered on that same field.
    ThemeNotifier::follow(m_field, [field = m_field] {
        const QColor themeInk = appIsDark ? QColor(Qt::white) : QColor(Qt::black);
        FieldLook colours = field->look();
        colours.enabled.color = themeInk;
        colours.focused.color = themeInk;
        colours.disabled.color = themeInk;
        colours.fill = HexColor(appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF"));
        colours.textColor = themeInk;
        field->setColours(colours);
    });
}
