#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "components/FormTextField.h"

// The optional settings of a TextFormFieldUnderline.
struct TextFormFieldUnderlineParams {
    bool autofocus = false;
    std::optional<bool> showCursor{};
    QWidget *suffix = nullptr;  // inline, taken over
    FieldValidator validator{};
};

// The underlined field of the profile editor; it grows with its text.
class TextFormFieldUnderline final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextFormFieldUnderline)
public:
    using Params = TextFormFieldUnderlineParams;

    TextFormFieldUnderline(TextEditingController *controller, std::function<void()> onTap,
                           bool readOnly, Params params = {}, QWidget *parent = nullptr);

    FormTextField *field() const { return m_field; }

private:
    FormTextField *m_field;
};
