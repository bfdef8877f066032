/*
 * Wraps a FormTextField in a rounded box whose fill is painted here. The constructor translates
 * the parameters into a look and a behaviour and passes them to the field with the caller's
 * controller. Typing and taps come back to the caller through the onchange and ontap callbacks
 * moved into that behaviour.
 */
#include "components/SearchField.h"

#include <QPainter>
#include <QVBoxLayout>

#include "components/BoxShape.h"
#include "components/FormTextField.h"
#include "components/MaterialIcon.h"
#include "components/TextElement.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"

// bgopacity affects the fill alone; the text and hint colours are used without it.
SearchField::SearchField(TextEditingController *controller, Params p, QWidget *parent)
    : QWidget(parent), m_background(colorWithOpacity(p.bgcolor, p.bgopacity)) {
    setObjectName(QStringLiteral("SearchField"));
    // The same rounded height goes to the box and to the field's look, so the two agree: 47.6
    // gives 48 for both.
    const int height = qRound(p.containerheight.value_or(48));
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const QColor hint = HexColor(p.hintcolor);
    const FieldBorderStyle none{FieldBorderStyle::Kind::Outline, Qt::transparent, 0, 30};
    FieldLook look;
    // One style for all five states, so that focus, an error or disabling brings no border of its
    // own.
    look.enabled = look.focused = look.error = look.focusedError = look.disabled = none;
    look.textFont = AppFonts::font(QStringLiteral("Roboto"), p.textsize, 400);
    look.textColor = HexColor(p.textcolor);
    look.hint = p.hinttext;
    look.hintFont = AppFonts::font(QStringLiteral("Roboto"), p.hintsize, 400);
    look.hintColor = hint;
    look.errorFont = look.hintFont;
    look.padding = QMargins(qRound(p.leftpadding), qRound(p.toppadding), qRound(p.rightpadding),
                            qRound(p.bottompadding));
    look.fixedHeight = height;

    FieldBehaviour behaviour;
    // p is this constructor's own copy, so its callbacks can be moved out; the members read after
    // this are other ones.
    behaviour.onChanged = std::move(p.onchange);
    behaviour.onTap = std::move(p.ontap);
    behaviour.enabled = p.editable.value_or(true);
    behaviour.textInputAction = TextInputAction::Search;
    auto *icon = new MaterialIcon(QStringLiteral("search"), 22, hint);
    icon->setObjectName(QStringLiteral("SearchFieldIcon"));
    behaviour.prefixIcon = icon;
    behaviour.prefixIconMinimum = QSize(44, 22);
    behaviour.suffix = p.suffix;
    m_field = new FormTextField(controller, std::move(look), std::move(behaviour), this);
    // With a vertical alignment alone, the layout gives the field the full width but centres it at
    // its own height instead of stretching it.
    layout->addWidget(m_field, 0, Qt::AlignVCenter);
}

void SearchField::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Child widgets are painted after their parent, so the field's text and icon lie over this
    // fill.
    painter.fillPath(roundedBoxPath(rect(), CornerRadii::all(30)), m_background);
}
