/*
 * Loads pictures over the network and keeps the decoded images in a memory cache of limited size.
 * A request is answered from that cache, joins a download already under way, or starts a new one.
 * When the reply ends, a good image is stored and the callers waiting for it are answered. The
 * encoded address is the key to both the cache and the waiting list, so both ends must derive it
 * the same way.
 */
#include "core/gateway/NetworkImageCache.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcImages, "tandiro.images")

namespace {
QString keyOf(const QUrl &url) {
    return url.toString(QUrl::FullyEncoded);
}
}  // namespace

const Provider<NetworkImageCache> NetworkImageCache::s_provider{
    "networkImageCache", [] { return new NetworkImageCache(nullptr); }};

NetworkImageCache &NetworkImageCache::instance() {
    return *appContainer().read(s_provider);
}

NetworkImageCache::NetworkImageCache(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_images(kBudgetKiB) {}

std::optional<QImage> NetworkImageCache::cached(const QUrl &url) const {
    if (const QImage *image = m_images.object(keyOf(url))) {
        return *image;
    }
    return std::nullopt;
}

void NetworkImageCache::clear() {
    m_images.clear();
}

void NetworkImageCache::load(const QUrl &url, QObject *context, Completion<QImage> callback) {
    const Completion<QImage> done(context, std::move(callback));
    const QString key = keyOf(url);
    if (const QImage *image = m_images.object(key)) {
        // The image is copied into the lambda because the cache may drop its own object before the
        // timer fires.
        QTimer::singleShot(0, this, [done, copy = *image] { done(copy); });
        return;
    }
    if (!url.isValid() || url.isRelative()) {
        qCDebug(lcImages).noquote() << "not a picture address:" << url.toDisplayString();
        QTimer::singleShot(0, this, [done] { done(QImage()); });
        return;
    }
    auto waiting = m_waiting.find(key);
    if (waiting != m_waiting.end()) {
        waiting->append(done);
        return;
    }
    // The entry marks this download as running until finish takes it out.
    m_waiting.insert(key, {done});

    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxBytes || total > kMaxBytes) {
            qCWarning(lcImages).noquote() << "picture too big:" << reply->url().toDisplayString();
            // The abort still leads to finish, which answers the waiting callers with a null
            // image.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void NetworkImageCache::finish(QNetworkReply *reply) {
    reply->deleteLater();
    // The request keeps the address that was asked for. The reply's own url may differ after a
    // redirect and would then miss the entry in m_waiting.
    const QString key = keyOf(reply->request().url());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage image;
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        image = QImage::fromData(reply->readAll());
        if (image.isNull()) {
            qCDebug(lcImages).noquote() << "not a picture:" << reply->url().toDisplayString();
        }
    } else {
        qCDebug(lcImages).noquote() << "picture not loaded:" << reply->url().toDisplayString()
                                    << status << reply->errorString();
    }
    // A failure is not stored, so the next load of that address tries the network again.
    if (!image.isNull()) {
        // The cost is in KiB and at least 1: 1000 by 1000 pixels of 4 bytes cost 4000000 / 1024 +
        // 1 = 3907. It is capped at the budget because QCache deletes at once an object that costs
        // more than its maximum.
        const int kib = int(qMin<qsizetype>(image.sizeInBytes() / 1024 + 1, kBudgetKiB));
        m_images.insert(key, new QImage(image), kib);
    }
    // Taken out before the callbacks run, so one that calls load again after a failure starts a
    // new download instead of joining this finished one.
    const QList<Completion<QImage>> waiting = m_waiting.take(key);
    for (const auto &done : waiting) {
        done(image);
    }
}
