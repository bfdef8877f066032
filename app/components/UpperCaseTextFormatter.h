#pragma once

#include "components/TextEditingValue.h"

// The GST number field: whatever is typed shows in capitals, the cursor where the edit
// left it.
class UpperCaseTextFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
};
