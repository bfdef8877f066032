#pragma once

#include <QWidget>

#include <functional>

#include "components/FormTextField.h"

// The optional settings of an Inputtextwithlabeltext.
struct InputtextwithlabeltextParams {
    std::function<void()> onTapOutside{};
    FieldValidator validator{};  // runs when the screen validates, not while typing
};

// The outlined field with a label of the registration and contact forms, 1 to 5 lines.
class Inputtextwithlabeltext final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Inputtextwithlabeltext)
public:
    using Params = InputtextwithlabeltextParams;

    Inputtextwithlabeltext(TextInputAction textInputAction, TextEditingController *controller,
                           FormatterList inputFormatters, const QString &label, KeyboardType type,
                           Params params = {}, QWidget *parent = nullptr);

    FormTextField *field() const { return m_field; }

private:
    FormTextField *m_field;
};
