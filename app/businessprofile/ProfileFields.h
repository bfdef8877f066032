#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "components/FormTextField.h"
#include "components/ORV_Dropdown.h"

class CustomeCheckbox;
class HeadingTextFormField;

// The settings of one text field of the profile pages.
struct ProfileTextFieldParams {
    QString name{};  // the object name of its form field
    QString text{};
    QString hint{};
    QString heading{};
    KeyboardType type = KeyboardType::Text;
    TextInputAction action = TextInputAction::Done;
    FormatterList formatters{};
    std::function<void(const QString &)> onChanged{};  // typing only
};

// A text field of the profile pages: the kit's form field over a controller of its own,
// so it follows the theme like every other form.
HeadingTextFormField *profileTextField(ProfileTextFieldParams params, QWidget *parent);

// A single choice among texts: the kit's drop-down, showing chosen (the first item when
// chosen is not among them).
ORV_Dropdown<QString> *profileChoice(const QString &name, const QStringList &items,
                                     const QString &chosen,
                                     std::function<void(const QString &)> onChosen,
                                     QWidget *parent);

// A ticked or empty box and its label in the palette's ink; the box is named name. A tap
// on the box or the label calls onChanged with the opposite value (none: it is only shown);
// the value stays the caller's (CustomeCheckbox::setValue).
QWidget *profileCheck(const QString &name, const QString &label, bool value,
                      std::function<void(CustomeCheckbox *box, bool value)> onChanged,
                      QWidget *parent);
