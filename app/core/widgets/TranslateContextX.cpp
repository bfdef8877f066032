/*
 * Translates a key for a widget, first registering that widget as a dependent of TranslationScope.
 */
#include "core/widgets/TranslateContextX.h"

#include "core/TranslationService.h"
#include "core/widgets/TranslationScope.h"

QString TranslateContextX::tr(QWidget *context, const QString &key) {
    TranslationScope::addDependent(context);
    return TranslationService::instance().translate(key);
}
