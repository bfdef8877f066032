/*
 * Holds a field's value and signals its changes; setText() puts the cursor at the end.
 */
#include "components/TextEditingController.h"

TextEditingController::TextEditingController(const QString &text, QObject *parent)
    : QObject(parent), m_value(TextEditingValue::withCursor(text, int(text.size()))) {}

void TextEditingController::setText(const QString &text) {
    setValue(TextEditingValue::withCursor(text, int(text.size())));
}

void TextEditingController::setValue(const TextEditingValue &value) {
    // Only a value equal in text, selection and composing range stays silent.
    if (m_value == value) {
        return;
    }
    m_value = value;
    Q_EMIT changed();
}
