#pragma once

#include "components/TextEditingValue.h"

// A field that holds at most a number of characters: an edit beyond them is cut at the
// limit, as a line edit's maximum length does.
class LengthLimitingFormatter final : public TextInputFormatter {
public:
    explicit LengthLimitingFormatter(int maxLength) : m_maxLength(maxLength) {}

    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

private:
    int m_maxLength;
};
