#include "components/DecimalInputFormatter.h"

#include <QRegularExpression>

TextEditingValue DecimalInputFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                         const TextEditingValue &newValue) const {
    if (newValue.text.isEmpty()) {
        return newValue;
    }
    // ASCII digits only: a field of amounts takes no other script's digits. Anchored at
    // both ends: "$" alone would let a final line break through.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]*\\.?[0-9]*")));
    if (!pattern.match(newValue.text).hasMatch()) {
        return oldValue;
    }
    if (newValue.text.contains(QLatin1Char('.'))) {
        const QStringList parts = newValue.text.split(QLatin1Char('.'));
        if (parts.size() > 2 || parts.at(1).size() > 2) {
            return oldValue;
        }
    }
    return newValue;
}
