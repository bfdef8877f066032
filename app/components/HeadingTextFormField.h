#pragma once

#include <QWidget>

#include "components/FormTextField.h"

// The optional settings of a HeadingTextFormField.
struct HeadingTextFormFieldParams {
    QString headingtext{};
    bool showhinttext = true;
    std::optional<qreal> fontSize{};
    QString cursorColor{};  // cursor, heading and label colour
    std::optional<QColor> fillColor{};
    qreal radius = 6;
    int minHeight = 44;
    std::optional<int> constraints{};  // a fixed height of its own
    bool ismultiplelineallow = false;
    int maxLines = 1;
    int minLines = 1;
    bool enabled = true;
    bool readOnly = false;
    KeyboardType type = KeyboardType::Name;
    TextInputAction textInputAction = TextInputAction::Done;
    FormatterList inputFormatters{};
    FieldValidator validator{};
    bool validateOnInteraction = true;  // else only when the form is checked
    std::function<void(const QString &)> onChanged{};
    std::function<void()> onTap{};
    QWidget *prefix = nullptr;
    QWidget *suffix = nullptr;
    QWidget *prefixicon = nullptr;  // shown only with alwaysShowPrefix
    QWidget *suffixicon = nullptr;  // shown only with alwaysShowSuffix
    bool alwaysShowPrefix = false;
    bool alwaysShowSuffix = false;
    QSize prefixIconConstraints{};
    QSize suffixIconConstraints{48, 20};
    QMargins contentPadding{12, 14, 12, 14};
};

// The field of nearly every form: an optional heading over a bordered, filled field
// with a floating label.
class HeadingTextFormField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeadingTextFormField)
public:
    using Params = HeadingTextFormFieldParams;

    HeadingTextFormField(TextEditingController *controller, const QString &hint, Params params = {},
                         QWidget *parent = nullptr);

    FormTextField *field() const { return m_field; }
    QWidget *heading() const { return m_heading; }

    // The fill of the dark palette when none is given: the dark surface, on which the
    // field's white texts read.
    static QColor darkFill() { return QColor(0x1D, 0x26, 0x2C); }

private:
    FormTextField *m_field;
    QWidget *m_heading = nullptr;
};
