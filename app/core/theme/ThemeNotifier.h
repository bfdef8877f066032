#pragma once

#include <QObject>

#include <functional>

#include "core/container/ProviderContainer.h"

// The one notice of a theme change to the running application. It is sent once the
// dark flag, the accent and the application palette hold the new theme; the kit's
// widgets and the screens that draw with the dark flag restyle from it, so open screens
// change at once.
class ThemeNotifier final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeNotifier)

public:
    static ThemeNotifier &instance();

    // Runs restyle after every theme change for as long as context lives.
    static void follow(QObject *context, std::function<void()> restyle);
    // Runs rebuild on a later turn of the event loop after a theme change, once however
    // many changes came: a screen that makes its widgets anew must not do it inside the
    // notice, while other parts are still restyling the widgets it would delete.
    static void followLater(QObject *context, std::function<void()> rebuild);

    void notify() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    ThemeNotifier() = default;
    static const Provider<ThemeNotifier> s_provider;
};
