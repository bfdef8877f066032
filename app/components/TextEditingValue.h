#pragma once

#include <QString>

// A field's value: its text, the selection (a cursor when both ends meet) and the
// part an input method is still composing (none when both are -1).
struct TextEditingValue {
    QString text{};
    int selectionBase = -1;
    int selectionExtent = -1;
    int composingStart = -1;
    int composingEnd = -1;

    static TextEditingValue withCursor(const QString &text, int cursor) {
        return {text, cursor, cursor, -1, -1};
    }
    bool operator==(const TextEditingValue &) const = default;
};

// The hook a field runs on every edit: it gets the value before the edit and the one
// the edit would give, and answers the value the field takes.
class TextInputFormatter {
public:
    TextInputFormatter() = default;
    virtual ~TextInputFormatter() = default;
    TextInputFormatter(const TextInputFormatter &) = default;
    TextInputFormatter &operator=(const TextInputFormatter &) = default;

    virtual TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                              const TextEditingValue &newValue) const = 0;
    // Whether an edit this formatter turns away is worth a word from the field (a stray
    // character in an amount), not a silent stop (a length limit reached).
    virtual bool refusalIsShown() const { return false; }
};
