#pragma once

#include "components/TextEditingValue.h"

// Product and category names: every word starts with a capital and goes on in lower
// case; blanks stay exactly as typed.
class FirstLetterCapitalFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
};
