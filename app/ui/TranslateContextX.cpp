/*
 * Fetches the text from the translation service and records key and text for the widget.
 */
#include "ui/TranslateContextX.h"

#include "core/i18n/TranslationService.h"
#include "ui/TranslationScope.h"

QString TranslateContextX::tr(QWidget *context, const QString &key) {
    const QString text = TranslationService::instance().translate(key);
    TranslationScope::addDependent(context, key, text);
    return text;
}
