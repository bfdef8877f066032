/*
 * Downloads a picture from an outside address into a temporary folder and reports the saved path
 * or an error. download() checks the address and the folder, watches the size while the body
 * arrives, and checks the result again when the reply finishes. Decoding and writing then run on a
 * pool thread, and the outcome is queued back to the application's thread, where the completion is
 * called. Early failures are posted too, so the caller is not called back from inside download().
 */
#include "catalogue/productform/WebPictureDownload.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>

#include "core/gateway/Urls.h"

namespace {

// Only the last part of the given name is used, so it cannot point outside the folder. If
// "tea.jpg" exists the next tries are "tea_1.jpg" and "tea_2.jpg"; "a.b.jpg" becomes "a.b_1.jpg",
// since only the last suffix is split off.
QString freeNameIn(const QDir &dir, const QString &fileName) {
    const QFileInfo info(fileName);
    QString name = info.fileName();
    for (int n = 1; QFile::exists(dir.filePath(name)); ++n) {
        name = info.completeBaseName() + QStringLiteral("_") + QString::number(n) +
               QStringLiteral(".") + info.suffix();
    }
    return dir.filePath(name);
}

// Runs on a pool thread: decoding a large picture would hold the window.
WebPictureFile decodeAndSavePicture(const QByteArray &bytes, const QString &path) {
    // Decoding serves only as a check. The bytes are saved as received, without being encoded
    // again.
    if (QImage::fromData(bytes).isNull()) {
        return {false, {}, QStringLiteral("not a picture")};
    }
    // QSaveFile writes to a temporary file and renames it on commit(), so a failed write leaves no
    // partial picture at the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return {false, {}, QStringLiteral("cannot write ") + path};
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return {true, path, {}};
}

}  // namespace

WebPictureDownload::WebPictureDownload() : m_network(new QNetworkAccessManager(this)) {
    // Safe redirects only (no https to http); the scheme is checked again at the end.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

WebPictureDownload::~WebPictureDownload() = default;

WebPictureDownload &WebPictureDownload::instance() {
    return *appContainer().read(webPictureDownloadProvider);
}

QString WebPictureDownload::folder() {
    if (!m_dir) {
        // The folder is removed with its files when m_dir is destroyed, so saved paths are valid
        // only as long as this object lives.
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                QStringLiteral("/tandiro-pictures-XXXXXX"));
        if (!m_dir->isValid()) {
            // Dropping the unusable folder lets the next call try again instead of returning a bad
            // path.
            m_dir.reset();
            return {};
        }
        QFile::setPermissions(m_dir->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return m_dir->path();
}

bool WebPictureDownload::isFetchable(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::optional<QUrl> WebPictureDownload::storedPictureUrl(const QString &name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ||
        trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\')) ||
        trimmed.contains(QLatin1String(".."))) {
        return std::nullopt;
    }
    // Encoding keeps special characters within the path: "a#1.jpg" becomes "a%231.jpg", where a
    // bare # would start a fragment.
    const QByteArray encoded = QUrl::toPercentEncoding(trimmed);
    return QUrl(Urls::baseurl() + QStringLiteral("uploads/product/") + QString::fromLatin1(encoded),
                QUrl::StrictMode);
}

void WebPictureDownload::fail(const Completion<WebPictureFile> &done, const QString &error) {
    QTimer::singleShot(0, this, [done, error] { done({false, {}, error}); });
}

void WebPictureDownload::download(const QString &address, const QString &fileName, QObject *context,
                                  Completion<WebPictureFile> fn) {
    const Completion<WebPictureFile> done(context, std::move(fn));
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isFetchable(url)) {
        fail(done, QStringLiteral("not an http or https address"));
        return;
    }
    const QString dir = folder();
    if (dir.isEmpty()) {
        fail(done, QStringLiteral("no private folder"));
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = m_network->get(request);
    // Shared by the size checks and the finish handler, so that an abort made here can be told
    // from a network error.
    auto tooBig = std::make_shared<bool>(false);
    const auto overCap = [reply, tooBig](qint64 size) {
        if (size > kMaxBytes && !*tooBig) {
            *tooBig = true;
            // abort() makes the reply finish with an error, so the flag has to be set before this
            // call.
            reply->abort();
        }
    };
    // A declared length over the cap ends the transfer early. The progress check below covers
    // replies that declare no length or too small a one.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, overCap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            overCap(length.toLongLong());
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [overCap](qint64 received, qint64) { overCap(received); });
    connect(reply, &QNetworkReply::finished, this, [reply, tooBig, done, dir, fileName] {
        reply->deleteLater();
        // Tested before the reply's error, which after an abort would only say that the operation
        // was cancelled.
        if (*tooBig) {
            done({false, {}, QStringLiteral("larger than the limit")});
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            done({false, {}, reply->errorString()});
            return;
        }
        // After redirects this is the final address, which may differ from the one checked at the
        // start.
        if (!isFetchable(reply->url())) {
            done({false, {}, QStringLiteral("redirected away from http")});
            return;
        }
        const QByteArray bytes = reply->readAll();
        // Exactly 8388608 bytes still pass; one more is refused.
        if (bytes.size() > kMaxBytes) {
            done({false, {}, QStringLiteral("larger than the limit")});
            return;
        }
        const QString path = freeNameIn(QDir(dir), fileName);
        // The completion stays on this thread: the worker only carries a handle to it.
        auto waiting = std::make_shared<std::optional<Completion<WebPictureFile>>>(done);
        QThreadPool::globalInstance()->start([waiting, bytes, path] {
            const WebPictureFile result = decodeAndSavePicture(bytes, path);
            // The application object receives the call, so the completion runs on that object's
            // thread and not on the pool thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [waiting, result] {
                    if (*waiting) {
                        (**waiting)(result);
                        // Empties the shared slot on this thread, so a handle the worker still
                        // holds no longer contains a completion to destroy.
                        waiting->reset();
                    }
                },
                Qt::QueuedConnection);
        });
    });
}
