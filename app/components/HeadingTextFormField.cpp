/*
 * Puts an optional heading above a FormTextField and turns the caller's Params into that field's
 * look and behaviour. Colours come from the caller or from the current theme, and a handler at the
 * end sets the theme's colours again when it changes. The look is therefore worked out in two
 * places, and a change to a themed colour has to be made in both.
 */
#include "components/HeadingTextFormField.h"

#include <QVBoxLayout>

#include "components/Regular.h"
#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"

HeadingTextFormField::HeadingTextFormField(TextEditingController *controller, const QString &hint,
                                           Params p, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("HeadingTextFormField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString accent = !p.cursorColor.isEmpty() ? p.cursorColor
                           : appIsDark              ? QStringLiteral("#FFFFFF")
                                                    : QStringLiteral("#0B141B");
    if (!p.headingtext.isEmpty()) {
        auto *heading = new Regular(p.headingtext, p.fontSize.value_or(14),
                                    {.color = accent, .start = true}, this);
        m_heading = heading;
        m_heading->setObjectName(QStringLiteral("FieldHeading"));
        // A colour given by the caller is fixed; only the default accent follows the theme.
        if (p.cursorColor.isEmpty()) {
            heading->followThemeColor(
                [] { return appIsDark ? QColor(Qt::white) : QColor(0x0B, 0x14, 0x1B); });
        }
        column->addWidget(m_heading);
        column->addSpacing(6);
    }

    QColor line = HexColor(appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#BDBDBD"));
    QColor faint = line;
    // The resting border is the focused one at 60 percent opacity, so both keep the same hue in
    // either theme.
    faint.setAlphaF(0.6f);
    FieldLook look;
    look.enabled = {FieldBorderStyle::Kind::Outline, faint, 1, p.radius};
    look.disabled = look.enabled;
    look.focused = {FieldBorderStyle::Kind::Outline, line, 1.8, p.radius};
    look.error = {FieldBorderStyle::Kind::Outline, Qt::red, 1, p.radius};
    look.focusedError = look.error;
    look.fill = p.fillColor.value_or(appIsDark ? darkFill() : QColor(Qt::transparent));
    look.textFont = AppFonts::font(QStringLiteral("Manrope"), p.fontSize.value_or(14));
    look.textColor = appIsDark ? QColor(Qt::white) : QColor(Qt::black);
    look.hint = hint;
    look.hintFont = AppFonts::font(QStringLiteral("Manrope"), 12);
    look.hintColor = HexColor(appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#676767"));
    // The hint text doubles as the floating label. FormTextField then holds the hint back until
    // the label has moved up, so the two don't overlap.
    if (p.showhinttext) {
        look.label = hint;
        look.labelFont = AppFonts::font(QStringLiteral("Manrope"), p.fontSize.value_or(12));
        look.labelColor = HexColor(accent);
        look.labelAlwaysFloats = p.alwaysShowPrefix;
    }
    look.errorFont = AppFonts::font(QStringLiteral("Manrope"), 12);
    look.padding = p.contentPadding;
    // A multi-line field sets no fixed height, so its box grows from minLines to maxLines.
    // Otherwise the height is fixed, and with more than one line allowed the text scrolls inside
    // the box.
    if (p.ismultiplelineallow) {
        look.minLines = p.minLines;
        look.maxLines = p.maxLines;
    } else {
        look.fixedHeight = p.constraints.value_or(p.minHeight);
        look.maxLines = qMax(1, p.maxLines);
        look.minLines = p.minLines;
    }

    FieldBehaviour behaviour;
    // p is this constructor's own copy, so its callbacks can be moved out. The cursor and fill
    // colours are not moved, since the theme handler still copies them below.
    behaviour.validator = std::move(p.validator);
    behaviour.validateOnInteraction = p.validateOnInteraction;
    behaviour.onChanged = std::move(p.onChanged);
    behaviour.onTap = std::move(p.onTap);
    behaviour.inputFormatters = std::move(p.inputFormatters);
    behaviour.enabled = p.enabled;
    behaviour.readOnly = p.readOnly;
    behaviour.type = p.type;
    behaviour.textInputAction = p.textInputAction;
    behaviour.prefix = p.prefix;
    behaviour.suffix = p.suffix;
    // The same flag shows the icon and, further up, keeps the label floated.
    behaviour.prefixIcon = p.alwaysShowPrefix ? p.prefixicon : nullptr;
    behaviour.suffixIcon = p.alwaysShowSuffix ? p.suffixicon : nullptr;
    // Without limits of its own a prefix icon gets the engine's 48-wide minimum.
    behaviour.prefixIconMinimum =
        p.prefixIconConstraints.isValid() ? p.prefixIconConstraints : QSize(48, 20);
    behaviour.suffixIconMinimum = p.suffixIconConstraints;
    // Icons that are not shown still belong to this field, so they leave with it.
    for (QWidget *unused : {p.alwaysShowPrefix ? nullptr : p.prefixicon,
                            p.alwaysShowSuffix ? nullptr : p.suffixicon}) {
        // Without a parent these widgets would be deleted by nobody; hiding them keeps them from
        // appearing over the field.
        if (unused != nullptr) {
            unused->setParent(this);
            unused->hide();
        }
    }
    m_field = new FormTextField(controller, std::move(look), std::move(behaviour), this);
    column->addWidget(m_field);
    // Colours the theme gives are taken again on a theme change; the caller's stay.
    ThemeNotifier::follow(m_field, [field = m_field, cursor = p.cursorColor, fill = p.fillColor] {
        // Starts from the field's present look, so the error colours and the caller's label colour
        // go back in unchanged.
        FieldLook colours = field->look();
        const QColor edge =
            HexColor(appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#BDBDBD"));
        QColor faintEdge = edge;
        faintEdge.setAlphaF(0.6f);
        colours.enabled.color = faintEdge;
        colours.disabled.color = faintEdge;
        colours.focused.color = edge;
        // A fill chosen by the caller wins here as it did at construction.
        colours.fill = fill.value_or(appIsDark ? darkFill() : QColor(Qt::transparent));
        colours.textColor = appIsDark ? QColor(Qt::white) : QColor(Qt::black);
        colours.hintColor =
            HexColor(appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#676767"));
        if (cursor.isEmpty()) {
            colours.labelColor = appIsDark ? QColor(Qt::white) : QColor(0x0B, 0x14, 0x1B);
        }
        field->setColours(colours);
    });
}
