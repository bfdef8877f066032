#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "engine/MethodChannel.h"

namespace engine {
class PluginRegistrar;
}

namespace runner {

// The application's link source: "getInitialLink" answers the link Tandiro was started
// with (or null); after "listen", each link of a later launch goes to the application
// as "onLink" {link}, and a hand-over that could not be read as "onLinkError" {message}.
// Links that come before "listen" wait for it.
class DeepLinksPlugin final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeepLinksPlugin)
public:
    // arguments: the command line without the program path.
    static DeepLinksPlugin *registerWith(engine::PluginRegistrar *registrar,
                                         const QStringList &arguments);

    DeepLinksPlugin(engine::PluginRegistrar *registrar, const QStringList &arguments,
                    QObject *parent);

    // The arguments that are links ("scheme://..."), in order. Options and paths are not.
    static QStringList linksIn(const QStringList &arguments);

    void deliver(const QStringList &links);
    void reportError(const QString &message);

private:
    void handle(const engine::MethodCall &call, const engine::MethodResult &result);
    void send(const QString &method, const engine::Json &args);

    engine::MethodChannel m_channel;
    std::optional<QString> m_initialLink;
    bool m_listening = false;
    std::vector<std::pair<QString, engine::Json>> m_waiting;
};

}  // namespace runner
