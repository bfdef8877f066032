/*
 * Declares an InstallerPlatform whose three asynchronous requests share one private method and one
 * channel, while exitApplication() acts within this process.
 */
#pragma once

#include "core/shell/InstallerPlatform.h"
#include "engine/MethodChannel.h"

namespace engine {
class BinaryMessenger;
}

// The runner's installer checks, reached over their native channel; the application
// ends through the event loop.
class ChannelInstallerPlatform final : public InstallerPlatform {
public:
    // Passes the messenger on to m_channel and keeps no pointer of its own.
    explicit ChannelInstallerPlatform(engine::BinaryMessenger *messenger);

    void verifyInstaller(const QString &path, const QString &publisher, const QString &thumbprint,
                         QObject *context, Done done) override;
    void startInstaller(const QString &path, const QStringList &arguments, QObject *context,
                        Done done) override;
    void startInstallerElevated(const QString &path, const QStringList &arguments, QObject *context,
                                Done done) override;
    void exitApplication(int code) override;

private:
    // Shared path of the three requests; on failure the Result also carries a message and, when
    // the reply has one, the system error.
    void call(const QString &method, const engine::Json &arguments, QObject *context, Done done);

    engine::MethodChannel m_channel;
};
