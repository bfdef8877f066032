/*
 * Builds a row of optional step buttons, a quantity and an optional unit chip, and turns clicks
 * and typing into signals. The entry kind decides whether the quantity is a label or a line edit,
 * so exactly one of m_text and m_field is set for the widget's life. Steps and typing change no
 * number here: the listener works out the result and passes the new text back through
 * setQuantityText. Typed and Picked share the line edit and can be switched by setPicked, while
 * Shown cannot.
 */
#include "components/QuantityField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <algorithm>

#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/text/QuantityEntry.h"

namespace {

QString stepSheet() {
    return QStringLiteral(
               "QPushButton{border:1px solid #C9C9D6;border-radius:4px;background:%1;color:%2;"
               "font-weight:700;padding:0}")
        .arg(appIsDark ? QStringLiteral("#2A2A30") : QStringLiteral("#F4F4F8"),
             ThemePalette::ink().name());
}

QPushButton *stepButton(const QString &sign, const QString &name, int side, QWidget *parent) {
    auto *button = new QPushButton(sign, parent);
    button->setObjectName(name);
    button->setFixedSize(side, side);
    button->setCursor(Qt::PointingHandCursor);
    // The sheet function is passed rather than its text, as its colours depend on the current
    // theme.
    ThemePalette::followStyle(button, stepSheet);
    return button;
}

}  // namespace

QuantityField::QuantityField(Entry entry, Names names, Look look, QWidget *parent)
    : QWidget(parent), m_entry(entry) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (look.steps) {
        m_minus = stepButton(QStringLiteral("\u2212"), names.minus, look.step, this);
        connect(m_minus, &QPushButton::clicked, this, [this] { emit stepped(-1); });
        row->addWidget(m_minus);
    }
    if (entry == Entry::Shown) {
        m_text = new QLabel(this);
        m_text->setObjectName(names.quantity);
        m_text->setTextFormat(Qt::PlainText);
        m_text->setMinimumWidth(look.textWidth);
        m_text->setAlignment(Qt::AlignCenter);
        QFont font = m_text->font();
        font.setPixelSize(look.textPixelSize);
        font.setWeight(QFont::DemiBold);
        m_text->setFont(font);
        row->addWidget(m_text);
    } else {
        m_field = new QLineEdit(this);
        m_field->setObjectName(names.quantity);
        // An empty look.field makes the edit expand, and the stretch of 1 given to addWidget below
        // lets it take the spare width.
        if (look.field.isEmpty()) {
            m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        } else {
            m_field->setFixedSize(look.field);
        }
        m_field->setAlignment(Qt::AlignCenter);
        m_field->setInputMethodHints(Qt::ImhDigitsOnly);
        // More digits than a whole number holds would read as nothing, and nothing as 0.
        m_field->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\d{0,%1}").arg(quantityentry::kMaxDigits)),
            m_field));
        QFont font = m_field->font();
        font.setBold(true);
        m_field->setFont(font);
        m_field->installEventFilter(this);
        // textEdited fires for the user's edits only, so a redraw through setQuantityText does not
        // come back as typed.
        connect(m_field, &QLineEdit::textEdited, this,
                [this](const QString &text) { emit typed(quantityentry::typedQuantity(text)); });
        // returnPressed needs input the validator accepts. The pattern allows zero digits, so
        // Enter in an emptied field still reaches onSubmitted.
        connect(m_field, &QLineEdit::returnPressed, this, &QuantityField::onSubmitted);
        row->addWidget(m_field, look.field.isEmpty() ? 1 : 0);
        // Brings the read-only state in line with the entry kind given to the constructor.
        setPicked(entry == Entry::Picked);
    }
    if (look.steps) {
        m_plus = stepButton(QStringLiteral("+"), names.plus, look.step, this);
        connect(m_plus, &QPushButton::clicked, this, [this] { emit stepped(+1); });
        row->addWidget(m_plus);
    }
    if (!names.unit.isEmpty()) {
        m_unit = new QPushButton(this);
        m_unit->setObjectName(names.unit);
        m_unit->setCursor(Qt::PointingHandCursor);
        m_unit->setStyleSheet(QStringLiteral(
            "QPushButton{border:1px solid #C9C9D6;border-radius:10px;background:transparent;"
            "padding:2px 8px;font-size:12px}"));
        connect(m_unit, &QPushButton::clicked, this, &QuantityField::unitRequested);
        row->addWidget(m_unit);
    }
}

void QuantityField::setPicked(bool picked) {
    if (m_field == nullptr) {
        return;
    }
    m_entry = picked ? Entry::Picked : Entry::Typed;
    m_field->setReadOnly(picked);
}

void QuantityField::setQuantityText(const QString &text) {
    if (m_text != nullptr) {
        m_text->setText(text);
        return;
    }
    // Equal text is skipped, so a redraw that merely echoes the typing leaves the selection and
    // undo history alone.
    if (m_field->text() != text) {
        const int cursor = m_field->cursorPosition();
        m_field->setText(text);
        // setText moves the cursor to the end, so its old place is restored, capped at the new
        // length: a cursor at 3 in "120" lands at 1 when the text becomes "5".
        m_field->setCursorPosition(std::min<int>(cursor, int(text.size())));
    }
}

QString QuantityField::quantityText() const {
    return m_text != nullptr ? m_text->text() : m_field->text();
}

void QuantityField::setUnit(const QString &text, bool choosable) {
    if (m_unit != nullptr) {
        m_unit->setText(text + (choosable ? QStringLiteral(" \u25BE") : QString()));
    }
}

void QuantityField::setUnitVisible(bool visible) {
    if (m_unit != nullptr) {
        m_unit->setVisible(visible);
    }
}

bool QuantityField::eventFilter(QObject *watched, QEvent *event) {
    // The filter stays installed in both modes, so the entry kind is checked at each press.
    // Returning true keeps the press from the line edit, which then neither places a cursor nor
    // starts a selection.
    if (watched == m_field && m_entry == Entry::Picked &&
        event->type() == QEvent::MouseButtonPress) {
        emit pickRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void QuantityField::onSubmitted() {
    // A picked field keeps its returnPressed connection, so Enter there must be stopped here.
    if (m_entry != Entry::Typed) {
        return;
    }
    // The answer may redraw the line and take this field with it.
    const QPointer<QLineEdit> field(m_field);
    emit submitted(quantityentry::submittedQuantity(field->text()));
    if (field) {
        field->clearFocus();
    }
}
