#pragma once

#include <QString>

#include "core/i18n/TranslationService.h"

// Translates a key through the process's translation service. It registers nothing:
// a text made this way changes only when its screen redraws it for another reason
// (TranslateContextX follows the language).
class TranslateX {
public:
    static QString tr(const QString &key, const TranslationArgs &args = {});
};
