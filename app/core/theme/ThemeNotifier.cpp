/*
 * Shares one container-held notifier and connects callbacks to its signal. Each connection ends
 * with its context; on the notifier's thread, follow runs inside notify(), followLater from the
 * event loop afterwards.
 */
#include "core/theme/ThemeNotifier.h"

const Provider<ThemeNotifier> ThemeNotifier::s_provider{"themeNotifier",
                                                        [] { return new ThemeNotifier(); }};

ThemeNotifier &ThemeNotifier::instance() {
    return *appContainer().read(s_provider);
}

void ThemeNotifier::follow(QObject *context, std::function<void()> restyle) {
    QObject::connect(&instance(), &ThemeNotifier::changed, context, std::move(restyle));
}

void ThemeNotifier::followLater(QObject *context, std::function<void()> rebuild) {
    QObject::connect(&instance(), &ThemeNotifier::changed, context, std::move(rebuild),
                     Qt::QueuedConnection);
}
