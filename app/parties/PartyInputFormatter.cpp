/*
 * Each edit is judged as a whole text against one regular expression, fixed at construction.
 */
#include "parties/PartyInputFormatter.h"

// "0-9" with 10 gives ^[0-9]{0,10}$; the empty text matches, so the field can be cleared.
PartyInputFormatter::PartyInputFormatter(const QString &allowed, int maxLength)
    : m_pattern(QStringLiteral("^[%1]%2$")
                    .arg(allowed, maxLength > 0 ? QStringLiteral("{0,%1}").arg(maxLength)
                                                : QStringLiteral("*"))) {}

TextEditingValue PartyInputFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                       const TextEditingValue &newValue) const {
    return m_pattern.match(newValue.text).hasMatch() ? newValue : oldValue;
}
