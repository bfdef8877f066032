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
    // For a rebuild that deletes widgets: it runs once the notice has been handled, so it
    // never replaces a widget while that widget is still restyling from the notice.
    static void followLater(QObject *context, std::function<void()> rebuild);

    void notify() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    ThemeNotifier() = default;
    static const Provider<ThemeNotifier> s_provider;
};
