/*
 * Downloads a file through a network manager with a disk cache attached and hands the bytes or an
 * error text to one callback. An invalid or relative address is turned down before any request is
 * made. Otherwise the reply's finished signal does the reporting, so an abort, a time-out and a
 * bad status all end in the same handler.
 */
#include "core/gateway/CachedDownload.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>

const Provider<CachedDownload> CachedDownload::s_provider{
    "cachedDownload", [] { return new CachedDownload(nullptr); }};

CachedDownload &CachedDownload::instance() {
    return *appContainer().read(s_provider);
}

QString CachedDownload::cacheFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("downloads"));
}

CachedDownload::CachedDownload(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)) {
    auto *cache = new QNetworkDiskCache(m_network);
    cache->setCacheDirectory(cacheFolder());
    m_network->setCache(cache);
}

void CachedDownload::fetch(const QUrl &url, Completion<Result> done) {
    if (!url.isValid() || url.isRelative()) {
        QTimer::singleShot(0, this, [done] { done({{}, QStringLiteral("not an address")}); });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 while the length is unknown, so the received count is checked as well. A
        // declared 40 MiB is dropped without waiting for the bytes.
        if (received > kMaxBytes || total > kMaxBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, done] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError) {
            done({{}, reply->errorString()});
        } else if (status < 200 || status > 299) {
            done({{}, QStringLiteral("status %1").arg(status)});
        } else {
            done({reply->readAll(), QString()});
        }
    });
}
