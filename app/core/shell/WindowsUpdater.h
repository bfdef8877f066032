#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "core/async/Completion.h"

class InstallerPlatform;
class QObject;

// Downloads the announced installer into a folder of the user's own, checks it (announced
// length, executable header, publisher signature), starts it with the silent-install
// switches and ends the application 800 ms later. One run at a time.
class WindowsUpdater {
public:
    using Progress = std::function<void(double fraction)>;
    // Nothing when a run was already in progress, else "Update failed: " and the error.
    // On success the application ends and done is never called.
    using Done = Completion<std::optional<QString>>;

    static constexpr int kExitDelayMs = 800;
    static constexpr int kStalledDownloadMs = 60000;

    // onProgress gets the received share (0 to 1) while the total size is known; both
    // callbacks are skipped once the context has been destroyed.
    static void downloadAndInstall(const QString &url, Progress onProgress, QObject *context,
                                   Done done);
    static bool downloading();

    // In a folder only this user can write (empty when none can be made).
    static QString targetPath();
    static QStringList installerSwitches();
    static QString expectedPublisher();  // the build setting TANDIRO_UPDATE_PUBLISHER
    // The signing certificate's SHA-1 thumbprint, the build setting TANDIRO_UPDATE_THUMBPRINT.
    // Without one no installer is taken: the run fails before anything is downloaded.
    static QString expectedThumbprint();
    // Stands in for the build setting (tests); none goes back to it.
    static void setExpectedThumbprint(std::optional<QString> thumbprint);

    // The "content-length" header as an integer; absent when missing or not a number.
    static std::optional<qint64> announcedLength(const QByteArray &header);

    // Where the checks and the start go; null returns to the runner's plugin.
    static void setPlatform(std::shared_ptr<InstallerPlatform> platform);
};
