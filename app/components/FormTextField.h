#pragma once

#include <QFont>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "components/TextEditingValue.h"

class QHBoxLayout;
class FieldEditor;
class TextEditingController;
class TextElement;

// One border of a field in one of its states.
struct FieldBorderStyle {
    enum class Kind { Outline, Underline };
    Kind kind = Kind::Outline;
    QColor color{};
    qreal width = 1;  // 0 draws nothing
    qreal radius = 0;
};

// What the keyboard's action key does in a one-line field.
enum class TextInputAction { Done, Next, Search, Newline };

// The kind of text a field expects, passed to input methods as a hint.
enum class KeyboardType { Text, Name, Number, Decimal, Phone, Date, Multiline, Url };

// How a field looks: borders per state, fill, text, hint, floating label and error.
struct FieldLook {
    FieldBorderStyle enabled{}, focused{}, error{}, focusedError{}, disabled{};
    QColor fill = Qt::transparent;
    QFont textFont{};
    QColor textColor{};
    QString hint{};
    QFont hintFont{};
    QColor hintColor{};
    QString label{};  // a floating label when not empty
    QFont labelFont{};
    QColor labelColor{};
    bool labelAlwaysFloats = false;
    QFont errorFont{};
    QColor errorColor = Qt::red;
    QMargins padding{12, 14, 12, 14};
    std::optional<int> fixedHeight{};  // of the box; else it follows its lines
    int minLines = 1;
    std::optional<int> maxLines = 1;  // none: the field grows with its text
    Qt::Alignment textAlignment = Qt::AlignLeft;
};

using FieldValidator = std::function<std::optional<QString>(const QString &text)>;
using FormatterList = std::vector<std::shared_ptr<const TextInputFormatter>>;

// What a field does: callbacks, formatters, validation and its parts beside the text.
struct FieldBehaviour {
    FieldValidator validator{};
    bool validateOnInteraction = true;  // else only when the screen validates
    std::function<void(const QString &)> onChanged{};
    std::function<void()> onTap{};
    std::function<void()> onTapOutside{};
    FormatterList inputFormatters{};
    bool enabled = true;
    bool readOnly = false;
    bool autofocus = false;
    std::optional<bool> showCursor{};
    TextInputAction textInputAction = TextInputAction::Done;
    KeyboardType type = KeyboardType::Text;
    // Taken over by the field: icons at its ends, inline parts beside the text.
    QWidget *prefixIcon = nullptr;
    QWidget *suffixIcon = nullptr;
    QWidget *prefix = nullptr;
    QWidget *suffix = nullptr;
    QSize prefixIconMinimum{};
    QSize suffixIconMinimum{};
};

// The form text field the field components dress: a bordered box with the text, an
// optional floating label, and the validator's message under it.
class FormTextField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormTextField)
public:
    // The controller stays the caller's.
    FormTextField(TextEditingController *controller, FieldLook look, FieldBehaviour behaviour,
                  QWidget *parent = nullptr);
    ~FormTextField() override;

    FieldEditor *editor() const { return m_editor; }
    QString text() const;
    // Runs the validator and shows its message; true when there is none.
    bool validate();
    std::optional<QString> errorText() const { return m_error; }
    bool hasFocusInside() const { return m_focused; }
    bool labelFloats() const;
    // The box with its border, in this widget's coordinates.
    QRect boxRect() const;
    const FieldLook &look() const { return m_look; }
    // Takes new colours (a theme change): text, hint, label, fill, borders and error.
    void setColours(const FieldLook &look);
    FieldBorderStyle currentBorder() const;

    QSize sizeHint() const override { return {160, minimumHeight()}; }

Q_SIGNALS:
    void focusChanged(bool focused);
    void submitted(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showError(const std::optional<QString> &message);
    void onEdited();
    void fromController();
    void applyValue(const TextEditingValue &value);
    void updateGeometryOfParts();
    void updateHint();
    int labelReserve() const;
    int editorHeight() const;
    QFont floatedLabelFont() const;
    void applyEditorColours();

    QPointer<TextEditingController> m_controller;
    FieldLook m_look;
    FieldBehaviour m_behaviour;
    QWidget *m_box;
    QHBoxLayout *m_row;
    FieldEditor *m_editor;
    TextElement *m_errorLabel = nullptr;
    TextEditingValue m_last;
    std::optional<QString> m_error;
    bool m_refusalShown = false;
    bool m_interacted = false;
    bool m_focused = false;
    bool m_applying = false;
    bool m_watchingOutside = false;
    bool m_autofocused = false;
};
