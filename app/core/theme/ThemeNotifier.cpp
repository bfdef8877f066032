#include "core/theme/ThemeNotifier.h"

#include <memory>

const Provider<ThemeNotifier> ThemeNotifier::s_provider{"themeNotifier",
                                                        [] { return new ThemeNotifier(); }};

ThemeNotifier &ThemeNotifier::instance() {
    return *appContainer().read(s_provider);
}

void ThemeNotifier::follow(QObject *context, std::function<void()> restyle) {
    QObject::connect(&instance(), &ThemeNotifier::changed, context, std::move(restyle));
}

void ThemeNotifier::followLater(QObject *context, std::function<void()> rebuild) {
    auto queued = std::make_shared<bool>(false);
    follow(context, [context, queued, rebuild = std::move(rebuild)] {
        if (*queued) {
            return;
        }
        *queued = true;
        QMetaObject::invokeMethod(
            context,
            [queued, rebuild] {
                *queued = false;
                rebuild();
            },
            Qt::QueuedConnection);
    });
}
