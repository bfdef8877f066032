/*
 * Builds the small styled widgets of the product pages and filters the text typed into a
 * whole-number field. The builders pass the parent on to Qt, which then owns the widget, so
 * callers keep the returned pointers only to fill or change them. Theme-dependent styles go to
 * ThemePalette::followStyle as functions that build the style text, not as finished strings.
 * errorLine and showError work as a pair: one makes the hidden line, the other sets its text and
 * visibility together.
 */
#include "catalogue/productform/ProductPagesKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "catalogue/productform/ProductFormColours.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"

namespace productpages {

QWidget *pageHeader(const QString &title, std::function<void()> onBack, QWidget *parent) {
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("pageHeader"));
    bar->setAttribute(Qt::WA_StyledBackground);
    ThemePalette::followStyle(bar, [] {
        return productcolours::bar(QStringLiteral("pageHeader"), QStringLiteral("bottom"));
    });
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    auto *arrow = new MaterialIcon(QStringLiteral("arrow_back"), 22, Qt::black);
    arrow->followThemeColor(ThemePalette::ink);
    // The arrow gets a copy of onBack because the title's Tappable below takes the original by
    // move; swapping the two would leave the arrow with an emptied function.
    auto *back = new Tappable(arrow, onBack, bar, QMargins(6, 6, 6, 6));
    back->setObjectName(QStringLiteral("pageBack"));
    row->addWidget(back);
    auto *label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("pageTitle"));
    ThemePalette::followStyle(label, [] {
        return QStringLiteral("font-size: 17px; font-weight: 600; color: %1;")
            .arg(productcolours::ink());
    });
    // The stretch of 1 gives the title all the width the arrow leaves, so a tap far right of the
    // text still goes back.
    row->addWidget(new Tappable(label, std::move(onBack), bar), 1);
    return bar;
}

// layout must not be null: the new column is written through it. The column belongs to the card,
// so callers add to it but never delete it.
QWidget *pageCard(QWidget *parent, QVBoxLayout **layout, const QString &objectName) {
    auto *box = new QWidget(parent);
    const QString name = objectName.isEmpty() ? QStringLiteral("pageCard") : objectName;
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // The name is captured by value because the style function can outlive this call, and it must
    // equal the object name set above.
    ThemePalette::followStyle(box, [name] { return productcolours::card(name); });
    *layout = new QVBoxLayout(box);
    (*layout)->setContentsMargins(12, 10, 12, 12);
    (*layout)->setSpacing(8);
    return box;
}

QLabel *pageHeading(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    ThemePalette::followStyle(label, [] {
        return QStringLiteral("font-size: 14px; font-weight: 600; color: %1;")
            .arg(productcolours::ink());
    });
    return label;
}

QLabel *pageHint(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    ThemePalette::followStyle(label, [] {
        return QStringLiteral("font-size: 12px; color: %1;").arg(productcolours::hint());
    });
    return label;
}

QLabel *errorLine(QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("font-size: 12px; color: #E53935;"));
    label->setVisible(false);
    return label;
}

void showError(QLabel *line, const QString &text) {
    if (line == nullptr) {
        return;
    }
    // Text and visibility change together, so a call with the default empty text both clears the
    // line and hides it.
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

HeadingTextFormField *pageField(TextEditingController *controller, const QString &label,
                                FormatterList formatters, QWidget *parent,
                                std::function<void(const QString &)> onChanged,
                                const QString &objectName, bool decimalKeys) {
    HeadingTextFormField::Params params;
    params.headingtext = label;
    params.type = decimalKeys ? KeyboardType::Decimal : KeyboardType::Number;
    params.inputFormatters = std::move(formatters);
    params.onChanged = std::move(onChanged);
    auto *field = new HeadingTextFormField(controller, label, params, parent);
    // The name goes on the inner text field, not on the heading wrapper that is returned, so a
    // lookup by name finds the input itself.
    field->field()->setObjectName(objectName);
    return field;
}

// Refuses an edit as a whole by handing back the old value. With "10" in the field, deleting the 1
// would leave "0", so the field stays at "10"; "05" passes because one digit is not zero.
TextEditingValue ConversionFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                       const TextEditingValue &newValue) const {
    // Starts false for empty text, so the field can still be cleared before a new number is typed.
    bool allZero = !newValue.text.isEmpty();
    for (const QChar c : newValue.text) {
        if (!c.isDigit()) {
            return oldValue;
        }
        allZero = allZero && c == QLatin1Char('0');
    }
    return allZero ? oldValue : newValue;
}

}  // namespace productpages
