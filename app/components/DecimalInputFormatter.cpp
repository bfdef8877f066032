#include "components/DecimalInputFormatter.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A pasted "1,000" is a thousand: its grouping commas go, the cursor staying where it was
// among the digits.
TextEditingValue withoutGrouping(const TextEditingValue &value) {
    if (!value.text.contains(QLatin1Char(','))) {
        return value;
    }
    const auto shifted = [&value](int position) {
        if (position < 0) {
            return position;
        }
        const qsizetype upTo = std::min<qsizetype>(position, value.text.size());
        return position - int(value.text.left(upTo).count(QLatin1Char(',')));
    };
    TextEditingValue plain = value;
    plain.text.remove(QLatin1Char(','));
    plain.selectionBase = shifted(value.selectionBase);
    plain.selectionExtent = shifted(value.selectionExtent);
    plain.composingStart = -1;
    plain.composingEnd = -1;
    return plain;
}

}  // namespace

TextEditingValue DecimalInputFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                         const TextEditingValue &edited) const {
    const TextEditingValue newValue = withoutGrouping(edited);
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
