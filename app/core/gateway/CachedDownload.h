#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"

class QNetworkAccessManager;

// Files from the file server, kept on disk in the cache folder: a copy that has not expired
// answers without a request, anything else is downloaded and cached.
class CachedDownload final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CachedDownload)
public:
    struct Result {
        QByteArray bytes;
        QString error;  // empty when the bytes came
        bool ok() const { return error.isEmpty(); }
    };

    static CachedDownload &instance();

    // Calls done once, on a later event-loop turn, with the file's bytes or the reason.
    void fetch(const QUrl &url, Completion<Result> done);
    // The cache's folder.
    static QString cacheFolder();

    static constexpr int kTransferTimeoutMs = 30000;
    static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;

private:
    explicit CachedDownload(QObject *parent);
    static const Provider<CachedDownload> s_provider;

    QNetworkAccessManager *m_network;
};
