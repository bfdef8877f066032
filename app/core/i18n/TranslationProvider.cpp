/*
 * Passes language changes to TranslationService and tells watchers when they end, keeping no
 * language state itself.
 */
#include "core/i18n/TranslationProvider.h"

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationService.h"

const Provider<TranslationProvider> TranslationProvider::s_provider{
    "translationProvider", [] { return new TranslationProvider(); }};

TranslationProvider &TranslationProvider::instance() {
    return *appContainer().read(s_provider);
}

void TranslationProvider::changeLanguage(const QString &code, QObject *context, Completion<> done) {
    Completion<> completion(context, std::move(done));
    // The service also completes when it found no table and kept the old language, so changed()
    // may come without a change. Watchers are notified before the caller's done runs.
    TranslationService::instance().changeLanguage(code, this, [this, completion] {
        Q_EMIT changed();
        completion();
    });
}

QString TranslationProvider::currentLang() const {
    return TranslationService::instance().currentLanguage();
}
