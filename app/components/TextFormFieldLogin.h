#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "components/FormTextField.h"

// The optional settings of a TextFormFieldLogin.
struct TextFormFieldLoginParams {
    bool borderyesno = false;  // a black border while focused; else none then
    std::optional<int> containerwidth{};
    QWidget *prefix = nullptr;  // the prefix icon; taken over
    TextInputAction textInputAction = TextInputAction::Next;
};

// The outlined link field of the business profile pages.
class TextFormFieldLogin final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextFormFieldLogin)
public:
    using Params = TextFormFieldLoginParams;

    TextFormFieldLogin(const QColor &enabledBorder, TextEditingController *controller,
                       const QString &hint, std::function<void()> onTap, const QString &textcolor,
                       qreal leftPadding, qreal rightPadding, Params params = {},
                       QWidget *parent = nullptr);

    FormTextField *field() const { return m_field; }

private:
    FormTextField *m_field;
};
