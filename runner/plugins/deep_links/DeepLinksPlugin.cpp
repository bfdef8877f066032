/*
 * Takes links from the command line and from later launches to the application over a method
 * channel. The constructor keeps the first link among its arguments, and handle answers
 * getInitialLink from it. deliver and reportError both go through send, which queues messages
 * until the application has called listen and invokes the channel directly from then on. The queue
 * and the listening flag have no lock, so calls must all come on one thread.
 */
#include "runner/plugins/deep_links/DeepLinksPlugin.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

#include "engine/ChannelNames.h"
#include "engine/LogCategory.h"
#include "engine/PluginRegistrar.h"
#include "runner/plugins/deep_links/LaunchCommandLine.h"
#include "runner/plugins/deep_links/LinkSchemes.h"

TANDIRO_LOGGING_CATEGORY(lcDeepLinks, "tandiro.runner.deeplinks")

namespace runner {

DeepLinksPlugin *DeepLinksPlugin::registerWith(engine::PluginRegistrar *registrar,
                                               const QStringList &arguments) {
    registerLinkSchemes(QCoreApplication::applicationFilePath());
    // The registrar's window becomes the QObject parent and deletes the plugin, so callers must
    // not use the pointer after the window is gone.
    return new DeepLinksPlugin(registrar, arguments, registrar->window());
}

DeepLinksPlugin::DeepLinksPlugin(engine::PluginRegistrar *registrar, const QStringList &arguments,
                                 QObject *parent)
    : QObject(parent),
      m_channel(registrar->messenger(), QLatin1String(engine::channels::kDeepLinks),
                engine::BinaryMessenger::Side::Platform) {
    const QStringList links = linksIn(arguments);
    if (!links.isEmpty()) {
        m_initialLink = links.first();
    }
    // The QPointer turns null when the plugin is destroyed, so a call reaching the handler later
    // gets an error instead of using a dead object.
    QPointer<DeepLinksPlugin> self(this);
    m_channel.setMethodCallHandler(
        [self](const engine::MethodCall &call, engine::MethodResult result) {
            if (!self) {
                result.error(QStringLiteral("gone"), QStringLiteral("The link source is gone"));
                return;
            }
            self->handle(call, result);
        });
}

QStringList DeepLinksPlugin::linksIn(const QStringList &arguments) {
    const QStringList schemes = linkSchemes();
    QStringList links;
    for (const QString &argument : arguments) {
        if (isOwnLink(argument, schemes)) {
            links.append(argument);
        }
    }
    return links;
}

void DeepLinksPlugin::handle(const engine::MethodCall &call, const engine::MethodResult &result) {
    if (call.method == QLatin1String("getInitialLink")) {
        result.success(m_initialLink ? engine::Json(m_initialLink->toStdString())
                                     : engine::Json(nullptr));
    } else if (call.method == QLatin1String("listen")) {
        result.success();
        // Set before the replay: with the flag still false, send would put each message back into
        // m_waiting. A second listen finds the list empty and replays nothing.
        m_listening = true;
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (const auto &[method, args] : waiting) {
            send(method, args);
        }
    } else {
        result.notImplemented();
    }
}

void DeepLinksPlugin::deliver(const QStringList &links) {
    // Filtered here too, so an entry that is not one of our links is dropped.
    for (const QString &link : linksIn(links)) {
        qCInfo(lcDeepLinks) << "a link from a later launch goes to the application";
        send(QStringLiteral("onLink"), engine::Json{{"link", link.toStdString()}});
    }
}

void DeepLinksPlugin::reportError(const QString &message) {
    send(QStringLiteral("onLinkError"), engine::Json{{"message", message.toStdString()}});
}

void DeepLinksPlugin::send(const QString &method, const engine::Json &args) {
    if (!m_listening) {
        m_waiting.emplace_back(method, args);
        return;
    }
    m_channel.invokeMethod(method, args);
}

}  // namespace runner
