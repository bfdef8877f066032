/*
 * Forwards to the shared service, which gives back the key when it has no text.
 */
#include "core/i18n/TranslateX.h"

QString TranslateX::tr(const QString &key, const TranslationArgs &args) {
    return TranslationService::instance().translate(key, args);
}
