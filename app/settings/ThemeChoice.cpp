/*
 * Turns a theme choice (0 follows the system, 1 is light, 2 is dark) into a brightness, a primary
 * colour and a stored preference, and applies them. choose computes the outcome, first asking the
 * platform when the choice is 0, and apply saves it before changing the live theme and the
 * provider's. applyAtStartup repeats the stored choice and listens for system changes.
 */
#include "settings/ThemeChoice.h"

#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefUtils.h"
#include "core/shell/NativeChannels.h"
#include "core/theme/DarkTheme.h"
#include "core/theme/Lighttheme.h"
#include "core/theme/LiveTheme.h"
#include "engine/ChannelNames.h"
#include "state/CommonProvider.h"

namespace ThemeChoice {

// The last field is the preference to store; no value means following the system. The stored
// accent is used only in light mode: value 0 on a dark system gives the fixed dark primary and
// stores nothing.
Outcome outcomeFor(int value, bool systemDark, const std::optional<QString> &storedColour) {
    const QString accent = storedColour.value_or(QString::fromLatin1(kDefaultPrimaryColor));
    const QString dark = QString::fromLatin1(LiveTheme::kDarkPrimary);
    switch (value) {
        case 1:
            return {false, accent, false};
        case 2:
            return {true, dark, true};
        default:
            return {systemDark, systemDark ? dark : accent, std::nullopt};
    }
}

int storedValue() {
    const std::optional<bool> stored = PrefUtils::getIsDarkTheme();
    return !stored ? 0 : (*stored ? 2 : 1);
}

void apply(const Outcome &outcome) {
    PrefUtils::setTheme(outcome.stored);
    LiveTheme::apply(outcome.dark, outcome.primary);
    appContainer()
        .read(commonProvider)
        ->setCurrentTheme(outcome.dark ? DarkTheme::darktheme() : Lighttheme::lighttheme());
}

void systemIsDark(QObject *context, Completion<bool> done) {
    const engine::MethodChannel channel =
        NativeChannels::channel(QLatin1String(engine::channels::kSystemTheme));
    NativeChannels::invoke(
        channel, context, QStringLiteral("isDark"), nullptr,
        [done](const engine::MethodResponse &response) {
            // A failed call or a reply that is not a boolean counts as light; the type is checked
            // before the value is read.
            done(response.ok() && response.value.is_boolean() && response.value.get<bool>());
        });
}

// For 1 and 2, done runs before this returns; otherwise it runs when the system's answer arrives.
void choose(int value, QObject *context, Completion<> done) {
    if (value == 1 || value == 2) {
        apply(outcomeFor(value, false, PrefUtils::getprimarycolor()));
        done();
        return;
    }
    systemIsDark(context, [done](bool dark) {
        apply(outcomeFor(0, dark, PrefUtils::getprimarycolor()));
        done();
    });
}

void applyAtStartup() {
    const engine::MethodChannel channel =
        NativeChannels::channel(QLatin1String(engine::channels::kSystemTheme));
    channel.setMethodCallHandler([](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method != QLatin1String("onThemeChanged")) {
            result.notImplemented();
            return;
        }
        result.success();
        const engine::Json &args = call.arguments;
        // An explicit light or dark choice outranks the system, so the event changes the theme
        // only while the stored value is 0.
        if (storedValue() == 0 && args.is_object() && args.contains("dark") &&
            args["dark"].is_boolean()) {
            apply(outcomeFor(0, args["dark"].get<bool>(), PrefUtils::getprimarycolor()));
        }
    });
    choose(storedValue());
}

}  // namespace ThemeChoice
