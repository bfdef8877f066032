#pragma once

#include "components/TextEditingValue.h"

// Money and quantity fields: digits with at most one point and two decimals; any other
// edit is refused and the field keeps what it had.
class DecimalInputFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
};
