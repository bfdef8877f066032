/*
 * Shows one library item as a picture cropped to fill the widget. setAsset() takes the bytes from
 * the cache or has _resolve() fetch them, and show() decodes them for painting. Both asynchronous
 * steps carry the key they were started for and compare it with m_key, so a late answer can't
 * replace the picture of a newer item.
 */
#include "media/gallery/screens/GalleryThumb.h"

#include <QPainter>

#include "components/MaterialIcon.h"
#include "core/container/AppGlobals.h"
#include "media/gallery/library/GalleryThumbCache.h"
#include "media/gallery/screens/ThumbDecoder.h"

void paintCropped(QPainter &painter, const QRect &target, const QImage &image) {
    // Returning here also keeps the divisions below from meeting a zero size.
    if (image.isNull() || target.isEmpty()) {
        return;
    }
    // A 400 x 200 image on a 100 x 100 target covers 200 x 100, so fx and fy are 2 and the source
    // is the middle 200 x 200 square starting at x = 100.
    const QSize covered = image.size().scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    const qreal fx = qreal(image.width()) / covered.width();
    const qreal fy = qreal(image.height()) / covered.height();
    const QRectF source((covered.width() - target.width()) / 2.0 * fx,
                        (covered.height() - target.height()) / 2.0 * fy, target.width() * fx,
                        target.height() * fy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(target), image, source);
}

QColor GalleryThumb::placeholder() {
    return appIsDark ? QColor(0x1F, 0x2C, 0x34) : QColor(255, 255, 255, 0xDD);
}

GalleryThumb::GalleryThumb(PhotoLibrary *library, const PhotoAsset &asset, int size,
                           bool showTypeIcon, QWidget *parent)
    : QWidget(parent), m_library(library), m_size(size) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (showTypeIcon) {
        m_typeIcon = new MaterialIcon(QStringLiteral("image"), 16, Qt::white, this);
    }
    setAsset(asset, size);
}

void GalleryThumb::setAsset(const PhotoAsset &asset, int size) {
    const QString key = GalleryThumbCache::keyOf(asset.id, size);
    // Setting the same item at the same size again does nothing, which avoids a second load and a
    // new icon.
    if (key == m_key) {
        return;
    }
    m_asset = asset;
    m_size = size;
    m_key = key;
    if (m_typeIcon != nullptr) {
        m_typeIcon->deleteLater();
        m_typeIcon = new MaterialIcon(
            asset.type == AssetType::video ? QStringLiteral("videocam") : QStringLiteral("image"),
            16, Qt::white, this);
        m_typeIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The new icon has to be placed by hand, as no resize follows; the handler doesn't use its
        // event, so null will do.
        resizeEvent(nullptr);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        m_typeIcon->show();
    }
    if (const auto bytes = GalleryThumbCache::instance().get(key)) {
        show(*bytes, key);
        return;
    }
    _resolve();
}

void GalleryThumb::_resolve() {
    // One request runs at a time. If the item goes from A to B to C while A loads, and neither is
    // cached, the answer for A starts a request for C and B is never fetched.
    if (m_resolving) {
        return;
    }
    m_resolving = true;
    const QString key = m_key;
    m_library->thumbnailOfSize(m_asset, m_size,
                               Completion<std::optional<QByteArray>>(
                                   this, [this, key](const std::optional<QByteArray> &bytes) {
                                       m_resolving = false;
                                       if (bytes && !bytes->isEmpty()) {
                                           // Bytes for an item that is no longer shown are still
                                           // worth caching under their own key; show() drops the
                                           // picture.
                                           GalleryThumbCache::instance().put(key, *bytes);
                                           show(*bytes, key);
                                       }
                                       if (key != m_key) {
                                           _resolve();  // the item changed meanwhile
                                       }
                                   }));
}

void GalleryThumb::show(const QByteArray &bytes, const QString &key) {
    ThumbDecoder::decode(bytes, Completion<QImage>(this, [this, key](const QImage &image) {
                             // A failed decode leaves the previous picture or the placeholder in
                             // place.
                             if (key == m_key && !image.isNull()) {
                                 m_image = image;
                                 update();
                             }
                         }));
}

void GalleryThumb::resizeEvent(QResizeEvent *) {
    if (m_typeIcon != nullptr) {
        m_typeIcon->move(width() - 20, height() - 20);
    }
}

void GalleryThumb::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (m_image.isNull()) {
        p.fillRect(rect(), placeholder());
        return;
    }
    paintCropped(p, rect(), m_image);
}
