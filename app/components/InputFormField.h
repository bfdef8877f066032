#pragma once

#include <QWidget>

#include <functional>

class FormTextField;
class TextEditingController;

// The optional settings of an InputFormField.
struct InputFormFieldParams {
    QString decocolor{};  // background in the light palette; "#FFFFFF" when empty
    QString fillColor{};  // accepted for its callers; the field is not drawn filled
};

// The rounded search box of the product list and the business switcher.
class InputFormField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InputFormField)
public:
    using Params = InputFormFieldParams;

    // The icons are taken over; a MaterialIcon prefix is tinted by the field's focus.
    InputFormField(TextEditingController *controller,
                   std::function<void(const QString &)> onChanged, QWidget *prefixIcon,
                   QWidget *suffixIcon, const QString &hint, qreal radius, Params params = {},
                   QWidget *parent = nullptr);

    FormTextField *field() const { return m_field; }
    QColor background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FormTextField *m_field;
    QColor m_background;
    qreal m_radius;
};
