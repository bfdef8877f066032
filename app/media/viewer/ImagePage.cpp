/*
 * Shows a picture from the network cache in a graphics view and zooms it with the wheel.
 * Construction leads to setPicture() or fail(), at once or when the load returns; both set the
 * state before they emit stateChanged. Zooming goes through applyScale(), which holds the limits,
 * and m_fitted tells a resize whether to fit the picture again or keep the user's scale.
 */
#include "media/viewer/ImagePage.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>

#include "components/MaterialIcon.h"
#include "core/base/AppPaths.h"
#include "core/gateway/NetworkImageCache.h"

ImagePage::ImagePage(const QString &url, int position, QWidget *parent) : QGraphicsView(parent) {
    setObjectName(QStringLiteral("ImagePage"));
    setScene(new QGraphicsScene(this));
    setBackgroundBrush(Qt::black);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignCenter);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setDragMode(QGraphicsView::ScrollHandDrag);
    // Comes after setDragMode(), which puts an open hand on the viewport.
    viewport()->setCursor(Qt::ArrowCursor);

    m_broken =
        new MaterialIcon(QStringLiteral("broken_image"), 48, QColor(255, 255, 255, 138), this);
    m_broken->setObjectName(QStringLiteral("ImagePageBroken"));
    m_broken->hide();

    if (url.isEmpty()) {
        m_tag = QStringLiteral("pv_image_") + QString::number(position);
        const QImage none(AppPaths::asset(QStringLiteral("assets/images/noitemfound.png")));
        none.isNull() ? fail() : setPicture(none);
        return;
    }
    m_tag = QStringLiteral("pv_url_") + QString::number(position);
    const QUrl address(url);
    NetworkImageCache &cache = NetworkImageCache::instance();
    // A cached picture is set inside the constructor, before anyone can connect to stateChanged,
    // so callers must read state() as well.
    if (const auto hit = cache.cached(address)) {
        setPicture(*hit);
        return;
    }
    cache.load(address, this,
               [this](const QImage &loaded) { loaded.isNull() ? fail() : setPicture(loaded); });
}

void ImagePage::setPicture(const QImage &image) {
    m_image = image;
    m_item = scene()->addPixmap(QPixmap::fromImage(image));
    m_item->setTransformationMode(Qt::SmoothTransformation);
    scene()->setSceneRect(m_item->boundingRect());
    m_fitted = true;
    applyScale(fitScale());
    m_state = State::Loaded;
    Q_EMIT stateChanged(m_state);
}

// m_item stays null here, so zooming does nothing and a resize only moves the icon.
void ImagePage::fail() {
    m_state = State::Failed;
    m_broken->show();
    m_broken->move((width() - m_broken->width()) / 2, (height() - m_broken->height()) / 2);
    Q_EMIT stateChanged(m_state);
}

qreal ImagePage::fitScale() const {
    if (m_image.isNull() || m_image.width() == 0 || m_image.height() == 0) {
        return 1;
    }
    return std::min(viewport()->width() / qreal(m_image.width()),
                    viewport()->height() / qreal(m_image.height()));
}

qreal ImagePage::coverScale() const {
    if (m_image.isNull() || m_image.width() == 0 || m_image.height() == 0) {
        return 1;
    }
    return std::max(viewport()->width() / qreal(m_image.width()),
                    viewport()->height() / qreal(m_image.height()));
}

void ImagePage::applyScale(qreal scale) {
    // For an 800x600 viewport and a 1600x800 picture, fit is 0.5 and cover 0.75, so the scale
    // stays from 0.25 to 3.
    const qreal low = fitScale() * 0.5;
    const qreal high = coverScale() * 4;
    // std::clamp needs its lower bound not above the upper one.
    m_scale = std::clamp(scale, low, std::max(low, high));
    setTransform(QTransform::fromScale(m_scale, m_scale));
}

void ImagePage::zoomBy(qreal factor) {
    if (m_item == nullptr) {
        return;
    }
    m_fitted = false;
    applyScale(m_scale * factor);
}

bool ImagePage::isZoomedIn() const {
    // The half pixel absorbs rounding, so a fitted picture does not count as zoomed in.
    return m_item != nullptr && (m_image.width() * m_scale > viewport()->width() + 0.5 ||
                                 m_image.height() * m_scale > viewport()->height() + 0.5);
}

void ImagePage::resizeEvent(QResizeEvent *event) {
    QGraphicsView::resizeEvent(event);
    if (m_item != nullptr) {
        applyScale(m_fitted ? fitScale() : m_scale);
    }
    m_broken->move((width() - m_broken->width()) / 2, (height() - m_broken->height()) / 2);
}

void ImagePage::wheelEvent(QWheelEvent *event) {
    const int steps = event->angleDelta().y();
    if (steps != 0) {
        // 1.25 and 0.8 are inverses, so a step in and a step out cancel unless a limit was hit.
        zoomBy(steps > 0 ? 1.25 : 0.8);
    }
    // Accepted even without a vertical step, so the event does not go on to the parent.
    event->accept();
}
