/*
 * Recases the edited text word by word, carrying over the new selection offsets unchanged.
 */
#include "components/FirstLetterCapitalFormatter.h"

#include <QStringList>

#include "components/StringCasingExtension.h"

TextEditingValue FirstLetterCapitalFormatter::formatEditUpdate(
    const TextEditingValue &, const TextEditingValue &newValue) const {
    if (newValue.text.isEmpty()) {
        return newValue;
    }
    // Empty pieces are kept: two blanks between words yield an empty word, so the join restores
    // both.
    QStringList words = newValue.text.split(QLatin1Char(' '));
    for (QString &word : words) {
        word = StringCasingExtension::toCapitalized(word);
    }
    return {words.join(QLatin1Char(' ')), newValue.selectionBase, newValue.selectionExtent, -1, -1};
}
