#pragma once

#include <QString>

#include <optional>

// A text a screen shows as written (an English literal) that the translation table holds
// under a key: what it reads as in the current language. The English table is the index,
// read once; a trailing colon ("Total:") is kept around the translated text. Nothing
// while the language is English, for a text the table does not hold, or when the
// language's table has no other text for it.
struct ShownTranslation {
    QString key;
    QString text;
};

namespace shownTranslation {

std::optional<ShownTranslation> of(const QString &shown);

}  // namespace shownTranslation
