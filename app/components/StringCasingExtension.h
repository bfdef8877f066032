#pragma once

#include <QString>

// Casing of texts for display.
namespace StringCasingExtension {

// The first character in upper case, the rest in lower case.
QString toCapitalized(const QString &text);
// Runs of blanks become one, and every piece between them is capitalised; blanks at
// the ends survive as one each.
QString toTitleCase(const QString &text);

}  // namespace StringCasingExtension
