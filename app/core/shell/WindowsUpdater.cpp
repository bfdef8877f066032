/*
 * Downloads an installer into a private folder, checks it and starts it, then ends the application
 * so that it can be replaced. downloadAndInstall admits one run at a time and hands it to an
 * UpdateRun, which moves from start through downloaded, checkFile and launch to handOver. A
 * failure at any of these stages goes to fail, which reports the error and frees the updater for
 * another try. The signature is checked after the file is complete and closed, and before anything
 * is started.
 */
#include "core/shell/WindowsUpdater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "core/async/Completion.h"
#include "core/base/PrivateTemp.h"
#include "core/container/ProviderContainer.h"
#include "core/shell/ChannelInstallerPlatform.h"
#include "core/shell/NativeChannels.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcUpdater, "tandiro.updater")

namespace {

// The updater's process-wide state. A run in progress is its child, so one still
// going when the application ends goes with it.
struct UpdaterState final : QObject {
    // Shared with the run in progress, so replacing the platform does not destroy the one that run
    // is using.
    std::shared_ptr<InstallerPlatform> platform;
    bool downloading = false;
};

const Provider<UpdaterState> updaterState{"windowsUpdater"};

UpdaterState &state() {
    return *appContainer().read(updaterState);
}

std::shared_ptr<InstallerPlatform> &platformSlot() {
    return state().platform;
}

// Creates the channel-based platform on first use, unless setPlatform has supplied another.
std::shared_ptr<InstallerPlatform> platform() {
    if (!platformSlot()) {
        platformSlot() = std::make_shared<ChannelInstallerPlatform>(NativeChannels::messenger());
    }
    return platformSlot();
}

// Keeps only printable ASCII, so downloaded bytes cannot put line breaks or control characters
// into the log.
QString printable(const QByteArray &bytes) {
    QString text;
    for (const char c : bytes) {
        if (c >= 32 && c <= 126) {
            text += QLatin1Char(c);
        }
    }
    return text;
}

// One download-check-start run. It owns its own HTTP client (no base address, no
// sign-in headers) and ends itself once it failed or handed over to the installer.
class UpdateRun final : public QObject {
public:
    UpdateRun(QUrl url, WindowsUpdater::Progress onProgress, QObject *context,
              WindowsUpdater::Done done)
        : m_url(std::move(url)),
          m_onProgress(std::move(onProgress)),
          m_context(context),
          m_guarded(context != nullptr),
          m_done(context, std::move(done)),
          m_platform(platform()),
          m_path(WindowsUpdater::targetPath()) {}

    void start();

private:
    // A null m_context can mean that none was given or that it was destroyed; m_guarded tells the
    // two apart, so progress without a context is still reported.
    bool contextGone() const { return m_guarded && !m_context; }
    void received();
    void downloaded();
    void checkFile(const QByteArray &contentType, std::optional<qint64> announced);
    void launch();
    void handOver();
    void fail(const QString &error);

    QUrl m_url;
    WindowsUpdater::Progress m_onProgress;
    QPointer<QObject> m_context;
    bool m_guarded;
    Completion<std::optional<QString>> m_done;
    std::shared_ptr<InstallerPlatform> m_platform;
    QString m_path;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    QString m_writeError;
};

void UpdateRun::start() {
    qCDebug(lcUpdater).noquote() << "Updater: downloading" << m_url.toString() << "to" << m_path;
    // Anything but a valid http or https address, such as a file: one, ends the run before the
    // disk is touched.
    if (!m_url.isValid() ||
        (m_url.scheme() != QLatin1String("https") && m_url.scheme() != QLatin1String("http"))) {
        fail(QStringLiteral("Exception: The installer address is not a web address"));
        return;
    }
    if (m_path.isEmpty()) {
        fail(QStringLiteral("No private folder for the installer"));
        return;
    }
    // The earlier download has to go first, because the NewOnly open below fails on an existing
    // file.
    if (QFileInfo::exists(m_path) && !QFile::remove(m_path)) {
        fail(QStringLiteral("Cannot delete the earlier download %1").arg(m_path));
        return;
    }
    // A fresh file only: whatever appeared at the path meanwhile is not written through.
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(QStringLiteral("Cannot create %1: %2").arg(m_path, m_file.errorString()));
        return;
    }
    QNetworkRequest request(m_url);
    // An unpacked body keeps the announced length comparable with what we write.
    request.setRawHeader("Accept-Encoding", "identity");
    // The limit applies to a stretch without any data, not to the whole download, so a slow but
    // steady transfer goes on.
    request.setTransferTimeout(WindowsUpdater::kStalledDownloadMs);
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateRun::received);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 got, qint64 total) {
        // Only a size the server announced counts as known.
        const bool announced = m_reply->header(QNetworkRequest::ContentLengthHeader).isValid();
        // With 50 of 200 bytes received this reports 0.25. Without an announced size there is no
        // fraction to give, and nothing is reported.
        if (total > 0 && announced && m_onProgress && !contextGone()) {
            m_onProgress(double(got) / double(total));
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateRun::downloaded);
}

// Writes each portion as it arrives, so the installer is not gathered in memory.
void UpdateRun::received() {
    const QByteArray bytes = m_reply->readAll();
    // After the first write error later data is read but dropped. The error text is stored before
    // the abort because aborting emits finished, and downloaded must find the real cause rather
    // than a cancelled request.
    if (m_writeError.isEmpty() && m_file.write(bytes) != bytes.size()) {
        m_writeError = m_file.errorString();
        m_reply->abort();
    }
}

void UpdateRun::downloaded() {
    // Bytes may still be buffered when the reply finishes; they are written before the file is
    // closed and measured.
    received();
    // Deletion waits for the event loop, so the reply's status, headers and error can still be
    // read below.
    m_reply->deleteLater();
    m_file.close();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qCDebug(lcUpdater).noquote() << "Updater: status" << status;
    // Tested before the network error, since a failed write also leaves the reply with an error
    // from the abort.
    if (!m_writeError.isEmpty()) {
        fail(QStringLiteral("Cannot write %1: %2").arg(m_path, m_writeError));
        return;
    }
    const std::optional<qint64> announced =
        WindowsUpdater::announcedLength(m_reply->rawHeader("content-length"));
    // A server that hangs up early is an incomplete download when it said how much
    // would come; the length check below names it.
    const bool cutShort = m_reply->error() == QNetworkReply::RemoteHostClosedError && announced;
    // HTTP failures such as 404 end here too, because Qt reports them as reply errors; the status
    // itself is only logged.
    if (m_reply->error() != QNetworkReply::NoError && !cutShort) {
        fail(m_reply->errorString());
        return;
    }
    checkFile(m_reply->rawHeader("content-type"), announced);
}

void UpdateRun::checkFile(const QByteArray &contentType, std::optional<qint64> announced) {
    const qint64 length = QFileInfo(m_path).size();
    qCDebug(lcUpdater).noquote() << "Updater: downloaded" << length << "bytes";
    qCDebug(lcUpdater).noquote() << "Updater: content-type=" + QString::fromLatin1(contentType);
    // With 1000 bytes announced and 400 on disk the run fails with "400 of 1000 bytes". Without an
    // announced length this check is skipped.
    if (announced && *announced != length) {
        fail(QStringLiteral("Exception: Download incomplete (%1 of %2 bytes)")
                 .arg(length)
                 .arg(*announced));
        return;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read %1: %2").arg(m_path, file.errorString()));
        return;
    }
    const QByteArray head = file.read(64);
    file.close();
    qCDebug(lcUpdater).noquote() << "Updater: first bytes=" +
                                        QString::fromLatin1(head.left(16).toHex(' '));
    qCDebug(lcUpdater).noquote() << "Updater: as text=" + printable(head);
    // Windows executables begin with the letters MZ, so an HTML error page served in place of the
    // installer stops here. The size test comes first to keep the two index reads within the data.
    if (head.size() < 2 || head[0] != 'M' || head[1] != 'Z') {
        fail(QStringLiteral("Exception: Downloaded file is not a valid .exe"));
        return;
    }
    // The run is the context of this call, so an answer arriving after it has been destroyed is
    // dropped.
    m_platform->verifyInstaller(m_path, WindowsUpdater::expectedPublisher(),
                                WindowsUpdater::expectedThumbprint(), this,
                                [this](const InstallerPlatform::Result &result) {
                                    if (!result.ok) {
                                        fail(QStringLiteral("Exception: ") + result.message);
                                        return;
                                    }
                                    launch();
                                });
}

void UpdateRun::launch() {
    const QStringList switches = WindowsUpdater::installerSwitches();
    // Any failure of the direct start leads to one elevated attempt with the same path and
    // switches; only the failure of that second attempt is reported to the caller.
    m_platform->startInstaller(
        m_path, switches, this, [this, switches](const InstallerPlatform::Result &direct) {
            if (direct.ok) {
                handOver();
                return;
            }
            qCDebug(lcUpdater).noquote() << QStringLiteral(
                                                "Updater: direct start failed (%1), retrying "
                                                "elevated")
                                                .arg(direct.systemError);
            m_platform->startInstallerElevated(m_path, switches, this,
                                               [this](const InstallerPlatform::Result &elevated) {
                                                   if (!elevated.ok) {
                                                       fail(elevated.message);
                                                       return;
                                                   }
                                                   handOver();
                                               });
        });
}

// The installer replaces us; it gets a moment to start before we go.
void UpdateRun::handOver() {
    // The downloading flag stays set during the delay, so no second run can delete or replace the
    // installer while it is starting. This path leaves through exitApplication; m_done is called
    // only by fail.
    QTimer::singleShot(WindowsUpdater::kExitDelayMs, this, [this]() {
        m_platform->exitApplication(0);
        state().downloading = false;
        deleteLater();
    });
}

// The common end of every failed stage. The file is closed and the flag cleared before the
// callback runs, so the callback may start a new download to the same path.
void UpdateRun::fail(const QString &error) {
    qCDebug(lcUpdater).noquote() << "Updater error: " + error;
    if (m_file.isOpen()) {
        m_file.close();
    }
    state().downloading = false;
    m_done(QStringLiteral("Update failed: ") + error);
    // fail is often reached from a signal or callback of this very object, so deletion is left to
    // the event loop.
    deleteLater();
}

}  // namespace

void WindowsUpdater::downloadAndInstall(const QString &url, Progress onProgress, QObject *context,
                                        Done done) {
    if (state().downloading) {
        Completion<std::optional<QString>> completion(context, std::move(done));
        // A request during a run gets no error text, and gets its answer from the event loop,
        // after this function has returned.
        QTimer::singleShot(0, [completion]() { completion(std::nullopt); });
        return;
    }
    // Blanks alone count as no thumbprint. The check comes before the flag is set, so a refused
    // request leaves the updater free.
    if (expectedThumbprint().trimmed().isEmpty()) {
        // A signer's display name is anyone's to use: without the publisher's thumbprint an
        // installer cannot be checked, so none is downloaded or started.
        qCDebug(lcUpdater) << "Updater error: no publisher thumbprint in this build";
        Completion<std::optional<QString>> completion(context, std::move(done));
        QTimer::singleShot(0, [completion]() {
            completion(QStringLiteral(
                "Update failed: this build has no publisher thumbprint "
                "(TANDIRO_UPDATE_THUMBPRINT), so the installer's signature cannot be checked; "
                "nothing was installed"));
        });
        return;
    }
    // Set before start, because start can fail at once and fail must be the one to clear it.
    state().downloading = true;
    auto *run = new UpdateRun(QUrl(url), std::move(onProgress), context, std::move(done));
    run->setParent(&state());
    run->start();
}

bool WindowsUpdater::downloading() {
    return state().downloading;
}

// An empty result means the private folder could not be had; start turns that into an error.
QString WindowsUpdater::targetPath() {
    // A folder only this user can write: the file checked is the file started.
    const QString folder = privatetemp::runFolder(QStringLiteral("update"));
    return folder.isEmpty() ? QString()
                            : QDir::toNativeSeparators(
                                  QDir(folder).filePath(QStringLiteral("Tandiro-Setup.exe")));
}

QStringList WindowsUpdater::installerSwitches() {
    return {QStringLiteral("/SILENT"), QStringLiteral("/SP-"), QStringLiteral("/NOCANCEL"),
            QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/RESTARTAPPLICATIONS")};
}

QString WindowsUpdater::expectedPublisher() {
    return QStringLiteral(TANDIRO_UPDATE_PUBLISHER);
}

namespace {

std::optional<QString> &thumbprintOverride() {
    static std::optional<QString> thumbprint;
    return thumbprint;
}

}  // namespace

// An override wins whenever one is set, even an empty one, which then makes downloadAndInstall
// refuse. Setting nullopt returns to the value built in.
QString WindowsUpdater::expectedThumbprint() {
    return thumbprintOverride().value_or(QStringLiteral(TANDIRO_UPDATE_THUMBPRINT_DEFAULT));
}

void WindowsUpdater::setExpectedThumbprint(std::optional<QString> thumbprint) {
    thumbprintOverride() = std::move(thumbprint);
}

// Reads the header as a whole number: " 1024 " gives 1024, while a missing header or "abc" gives
// nothing, so the length check is skipped.
std::optional<qint64> WindowsUpdater::announcedLength(const QByteArray &header) {
    bool ok = false;
    const qint64 length = header.trimmed().toLongLong(&ok);
    if (!ok || header.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return length;
}

// Takes effect from the next run, as a run keeps the platform it was created with. A null pointer
// makes the next use create the channel-based one.
void WindowsUpdater::setPlatform(std::shared_ptr<InstallerPlatform> platform) {
    platformSlot() = std::move(platform);
}
