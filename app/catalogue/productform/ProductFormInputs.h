#pragma once

#include "components/TextEditingValue.h"

// Digits only, at most maxLength of them (0: no limit); any other edit is refused.
class DigitsOnlyFormatter final : public TextInputFormatter {
public:
    explicit DigitsOnlyFormatter(int maxLength = 0) : m_maxLength(maxLength) {}
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override {
        if (m_maxLength > 0 && newValue.text.size() > m_maxLength) {
            return oldValue;
        }
        for (const QChar c : newValue.text) {
            if (!c.isDigit()) {
                return oldValue;
            }
        }
        return newValue;
    }

private:
    int m_maxLength;
};
