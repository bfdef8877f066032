#pragma once

#include <QObject>

#include "components/TextEditingValue.h"

// The text of a field, owned by the screen: it survives every rebuild of the field, and
// the screen reads, sets and clears it here.
class TextEditingController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextEditingController)
public:
    explicit TextEditingController(const QString &text = {}, QObject *parent = nullptr);

    QString text() const { return m_value.text; }
    TextEditingValue value() const { return m_value; }
    // Both notify; a field showing the controller takes the new text without
    // calling its own change callback, which only typing calls.
    void setText(const QString &text);
    void setValue(const TextEditingValue &value);
    void clear() { setText({}); }

Q_SIGNALS:
    void changed();

private:
    TextEditingValue m_value;
};
