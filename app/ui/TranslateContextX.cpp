#include "ui/TranslateContextX.h"

#include "core/i18n/TranslationService.h"
#include "ui/TranslationScope.h"

QString TranslateContextX::tr(QWidget *context, const QString &key) {
    TranslationScope::addDependent(context);
    return TranslationService::instance().translate(key);
}
