#pragma once

#include "components/TextEditingValue.h"

// Money and quantity fields: digits with at most one point and two decimals, grouping
// commas dropped ("1,000" is 1000); any other edit is refused and the field keeps what it
// had.
class DecimalInputFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
    bool refusalIsShown() const override { return true; }
};
