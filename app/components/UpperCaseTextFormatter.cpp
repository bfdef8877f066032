/*
 * Upper-cases the edited text and carries over its new selection; the old value is ignored.
 */
#include "components/UpperCaseTextFormatter.h"

TextEditingValue UpperCaseTextFormatter::formatEditUpdate(const TextEditingValue &,
                                                          const TextEditingValue &newValue) const {
    return {newValue.text.toUpper(), newValue.selectionBase, newValue.selectionExtent, -1, -1};
}
