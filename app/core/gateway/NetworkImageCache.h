#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"

class QNetworkAccessManager;
class QNetworkReply;

// Pictures from the web, downloaded once and kept decoded in memory (the most
// recently used first, up to a fixed budget). Requests for a picture already on its
// way share the one download.
class NetworkImageCache final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkImageCache)
public:
    static NetworkImageCache &instance();

    // Calls `done` once, on a later event-loop turn, with the picture or with a null
    // image when it cannot be had (no reply, an error status, not a picture, too big).
    void load(const QUrl &url, QObject *context, Completion<QImage> done);

    // The picture when it is in memory already, for drawing without a blank frame.
    std::optional<QImage> cached(const QUrl &url) const;
    void clear();

    static constexpr int kTransferTimeoutMs = 30000;
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    static constexpr int kBudgetKiB = 48 * 1024;

private:
    explicit NetworkImageCache(QObject *parent);
    static const Provider<NetworkImageCache> s_provider;
    void finish(QNetworkReply *reply);

    QNetworkAccessManager *m_network;
    QCache<QString, QImage> m_images;
    QHash<QString, QList<Completion<QImage>>> m_waiting;
};
