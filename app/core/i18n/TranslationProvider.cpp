#include "core/i18n/TranslationProvider.h"

#include "core/async/Completion.h"
#include "core/i18n/TranslationService.h"

TranslationProvider &TranslationProvider::instance() {
    static TranslationProvider *provider = new TranslationProvider();
    return *provider;
}

void TranslationProvider::changeLanguage(const QString &code, QObject *context, Completion<> done) {
    Completion<> completion(context, std::move(done));
    TranslationService::instance().changeLanguage(code, this, [this, completion] {
        Q_EMIT changed();
        completion();
    });
}

QString TranslationProvider::currentLang() const {
    return TranslationService::instance().currentLanguage();
}
