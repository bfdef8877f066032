/*
 * Builds the outlined field in one pass, in the constructor: a FieldLook and a FieldBehaviour are
 * filled from the arguments, then handed to a FormTextField that the layout stretches across the
 * widget.
 */
#include "components/TextFormFieldLogin.h"

#include <QVBoxLayout>

#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"

TextFormFieldLogin::TextFormFieldLogin(const QColor &enabledBorder,
                                       TextEditingController *controller, const QString &hint,
                                       std::function<void()> onTap, const QString &textcolor,
                                       qreal leftPadding, qreal rightPadding, Params params,
                                       QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TextFormFieldLogin"));
    // The fixed width includes the 10 pixel side margins set below, so a width of 300 leaves 280
    // for the field. Without it the surrounding layout decides.
    if (params.containerwidth) {
        setFixedWidth(*params.containerwidth);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);

    FieldLook look;
    look.enabled = {FieldBorderStyle::Kind::Outline, enabledBorder, 1, 10};
    look.disabled = {FieldBorderStyle::Kind::Outline, Qt::white, 1, 10};
    // When borderyesno is off, focusing hides the outline by making it transparent.
    look.focused = params.borderyesno
                       ? FieldBorderStyle{FieldBorderStyle::Kind::Outline, Qt::black, 1, 10}
                       : FieldBorderStyle{FieldBorderStyle::Kind::Outline, Qt::transparent, 0, 10};
    look.error = {FieldBorderStyle::Kind::Outline, Qt::red, 1, 10};
    // Copied from error, so an invalid field stays red while focused whatever borderyesno says.
    look.focusedError = look.error;
    look.textFont = AppFonts::font(QStringLiteral("Manrope"), 14);
    look.textColor = HexColor(textcolor);
    look.hint = hint;
    look.hintFont = AppFonts::font(QStringLiteral("Manrope"), 14, 700);
    look.hintColor = HexColor(QStringLiteral("#797C7B"));
    look.errorFont = AppFonts::font(QStringLiteral("Manrope"), 12);
    // QMargins holds whole pixels, so a left padding of 12.5 becomes 13.
    look.padding = QMargins(qRound(leftPadding), 8, qRound(rightPadding), 8);

    FieldBehaviour behaviour;
    behaviour.onTap = std::move(onTap);
    behaviour.type = KeyboardType::Url;
    behaviour.textInputAction = params.textInputAction;
    behaviour.prefixIcon = params.prefix;
    behaviour.prefixIconMinimum = QSize(20, 20);
    behaviour.suffixIconMinimum = QSize(20, 20);
    // Both structs are moved from here, so any further setting has to be made above this line.
    m_field = new FormTextField(controller, std::move(look), std::move(behaviour), this);
    layout->addWidget(m_field);
}
