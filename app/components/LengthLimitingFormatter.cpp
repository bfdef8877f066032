/*
 * Cuts an edit to the limit and pulls the selection back with it.
 */
#include "components/LengthLimitingFormatter.h"

#include <QtGlobal>

TextEditingValue LengthLimitingFormatter::formatEditUpdate(const TextEditingValue &,
                                                           const TextEditingValue &newValue) const {
    if (newValue.text.size() <= m_maxLength) {
        return newValue;
    }
    const int length = qMax(0, m_maxLength);
    // With a limit of 5, a cursor at 7 moves to 5; a negative offset stays as it is.
    const auto clamp = [length](int at) { return at < 0 ? at : qMin(at, length); };
    return {newValue.text.left(length), clamp(newValue.selectionBase),
            clamp(newValue.selectionExtent), -1, -1};
}
