/*
 * Answers "canLaunch" and "launch" on the URL launcher channel. Both read the link through urlOf()
 * and need a valid URL with a scheme; "launch" then hands it to the desktop's default program.
 */
#include "runner/plugins/url_launcher/UrlLauncherPlugin.h"

#include <QDesktopServices>
#include <QUrl>

#include "engine/ChannelNames.h"
#include "engine/MethodChannel.h"
#include "engine/PluginRegistrar.h"

namespace runner {

namespace {

// A missing or non-text "url" gives an empty QUrl, which is not valid, so callers need no separate
// check. Strict mode refuses malformed links instead of correcting them.
QUrl urlOf(const engine::Json &args) {
    if (args.is_object() && args.contains("url") && args["url"].is_string()) {
        return QUrl(QString::fromStdString(args["url"].get<std::string>()), QUrl::StrictMode);
    }
    return {};
}

}  // namespace

void registerUrlLauncherPlugin(engine::PluginRegistrar *registrar) {
    engine::MethodChannel(registrar->messenger(), QLatin1String(engine::channels::kUrlLauncher),
                          engine::BinaryMessenger::Side::Platform)
        .setMethodCallHandler([](const engine::MethodCall &call, engine::MethodResult result) {
            const QUrl url = urlOf(call.arguments);
            if (call.method == QLatin1String("canLaunch")) {
                // The scheme is checked as well because "example.com" alone is a valid relative
                // URL. This judges the link's form and does not ask whether a program can open it.
                result.success(url.isValid() && !url.scheme().isEmpty());
            } else if (call.method == QLatin1String("launch")) {
                if (!url.isValid() || url.scheme().isEmpty()) {
                    result.error(QStringLiteral("invalid_url"), QStringLiteral("Not a valid link"));
                    return;
                }
                // If the desktop cannot open the link, the reply is still a success, with the
                // value false.
                result.success(QDesktopServices::openUrl(url));
            } else {
                result.notImplemented();
            }
        });
}

}  // namespace runner
