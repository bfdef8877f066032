#pragma once

#include <QObject>
#include <QString>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"

// The observable side of the translations: screens and the language screen watch
// it, and it notifies once a language change has loaded its table. It keeps no
// state of its own and does not store the choice.
class TranslationProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TranslationProvider)

public:
    static TranslationProvider &instance();

    // Loads the language's table, then notifies, then runs done.
    void changeLanguage(const QString &code, QObject *context = nullptr, Completion<> done = {});
    QString currentLang() const;

Q_SIGNALS:
    void changed();

private:
    TranslationProvider() = default;
    static const Provider<TranslationProvider> s_provider;
};
