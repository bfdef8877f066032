/*
 * Draws a pannable, zoomable map by keeping just a centre and a zoom, and working everything else
 * out from them at paint time. Points are projected to world pixels at the current zoom, and
 * subtracting the world position of the view's top left corner gives screen pixels. Dragging, the
 * zoom controls and the camera animation all end in moveTo, which stores the centre, repaints and
 * reports it. Painting may start tile requests, and each finished tile asks for another paint.
 */
#include "businessprofile/BusinessMapView.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>
#include <numbers>

#ifndef TANDIRO_MAP_TILE_URL
#define TANDIRO_MAP_TILE_URL ""
#endif

namespace {

constexpr double kMaxLatitude = 85.05112878;  // the Mercator square's edge

// The side of the square world in pixels, doubling with each zoom level: zoom 2 gives 256 * 4 =
// 1024. Fractions are allowed, so the wheel can stop between levels.
double worldSize(double zoom) {
    return BusinessMapView::kTileSize * std::pow(2.0, zoom);
}

QToolButton *mapButton(const QString &name, const QString &text, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setFixedSize(32, 32);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: white; color: #1D262C; border: 1px solid "
                       "#B0BEC5; border-radius: 4px; font-size: 16px; }"));
    return button;
}

}  // namespace

// The tile cache is limited to 256 by cost. Images are inserted at the default cost of 1, so that
// is a count of tiles, not of bytes.
BusinessMapView::BusinessMapView(MapPoint initial, QWidget *parent)
    : QWidget(parent),
      m_centre(MapCoordinates::rule(initial.latitude, initial.longitude)),
      m_tileAddress(defaultTileAddress()),
      m_tiles(256) {
    setObjectName(QStringLiteral("BusinessMapView"));
    setMinimumHeight(160);
    setCursor(Qt::OpenHandCursor);
    m_animation.setDuration(400);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        // The zoom is set before moveTo, so whoever handles cameraMoved sees a centre and zoom
        // that belong together. At the end the stored target is used as it is, which avoids a
        // rounding remainder from the interpolation.
        m_zoom = m_zoomFrom + (m_zoomTo - m_zoomFrom) * t;
        moveTo(
            t >= 1.0
                ? m_animTo
                : MapPoint{m_animFrom.latitude + (m_animTo.latitude - m_animFrom.latitude) * t,
                           m_animFrom.longitude + (m_animTo.longitude - m_animFrom.longitude) * t});
    });
    m_zoomIn = mapButton(QStringLiteral("zoomIn"), QStringLiteral("+"), this);
    m_zoomOut = mapButton(QStringLiteral("zoomOut"), QStringLiteral("−"), this);
    m_myLocation = mapButton(QStringLiteral("myLocation"), QStringLiteral("◎"), this);
    m_myLocation->setToolTip(QStringLiteral("My location"));
    // The buttons land on whole levels: from 12.5, plus goes to 13 and minus to 12, while from 13
    // they go to 14 and 12.
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { setZoom(std::floor(m_zoom) + 1); });
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { setZoom(std::ceil(m_zoom) - 1); });
    // The map does not look up a position itself; the owner answers the signal and moves the
    // camera.
    connect(m_myLocation, &QToolButton::clicked, this, &BusinessMapView::myLocationRequested);
}

// The macro must be a string literal, because QStringLiteral needs one at compile time.
QString BusinessMapView::defaultTileAddress() {
    return QStringLiteral(TANDIRO_MAP_TILE_URL);
}

// Cache keys hold only zoom, column and row, not the address, so tiles of the former source have
// to be dropped. Emptying the fetching set also lets tiles that failed there be tried again.
void BusinessMapView::setTileAddress(const QString &address) {
    m_tileAddress = address;
    m_tiles.clear();
    m_fetching.clear();
    update();
}

// Stops a running animation first, since its next tick would overwrite the zoom. The centre is
// passed on unchanged just to repaint and report, so cameraMoved is also sent for a pure zoom.
void BusinessMapView::setZoom(double zoom) {
    m_animation.stop();
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    moveTo(m_centre);
}

// Stopping leaves the centre and zoom where the last tick put them, so a new target taken in
// mid-flight continues from there without a jump.
void BusinessMapView::animateCamera(MapPoint target, double zoom) {
    m_animation.stop();
    m_animFrom = m_centre;
    m_animTo = MapCoordinates::rule(target.latitude, target.longitude);
    m_zoomFrom = m_zoom;
    m_zoomTo = std::clamp(zoom, kMinZoom, kMaxZoom);
    m_animation.start();
}

void BusinessMapView::jumpTo(MapPoint target, double zoom) {
    m_animation.stop();
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    moveTo(target);
}

QPointF BusinessMapView::project(MapPoint point, double zoom) {
    const double size = worldSize(zoom);
    // The latitude is limited because the tangent and 1 / cosine grow without bound towards the
    // poles. At zoom 2 the point 0, 0 lands in the middle of the 1024 px world, at 512, 512.
    const double lat =
        std::clamp(point.latitude, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180.0;
    const double x = (point.longitude + 180.0) / 360.0 * size;
    const double y =
        (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

// The inverse of project at the same zoom; mixing zooms gives a wrong place. Dragging relies on
// the pair, going to pixels, shifting and coming back.
MapPoint BusinessMapView::unproject(QPointF world, double zoom) {
    const double size = worldSize(zoom);
    const double lng = world.x() / size * 360.0 - 180.0;
    const double n = std::numbers::pi * (1.0 - 2.0 * world.y() / size);
    const double lat = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return MapCoordinates::rule(lat, lng);
}

void BusinessMapView::moveTo(MapPoint centre) {
    m_centre = MapCoordinates::rule(centre.latitude, centre.longitude);
    update();
    Q_EMIT cameraMoved(m_centre);
}

void BusinessMapView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        // An animation still running would pull the map away from under the pointer.
        m_animation.stop();
        m_dragging = true;
        m_dragFrom = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
    }
}

void BusinessMapView::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragging) {
        return;
    }
    const QPoint at = event->position().toPoint();
    // The centre moves against the pointer: dragging 10 px to the right shifts it 10 px west, so
    // the ground follows the hand. The start point is renewed on each event, so every step is only
    // the distance since the last one.
    const QPointF world = project(m_centre, m_zoom) - QPointF(at - m_dragFrom);
    m_dragFrom = at;
    moveTo(unproject(world, m_zoom));
}

void BusinessMapView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && m_dragging) {
        // Applies the last stretch before the flag is cleared, because mouseMoveEvent ignores
        // calls outside a drag.
        mouseMoveEvent(event);
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
    }
}

void BusinessMapView::wheelEvent(QWheelEvent *event) {
    // A usual wheel notch reports 120 and changes the zoom by half a level; finer devices send
    // less and zoom in proportion. The event is accepted even without vertical movement, so a
    // scroll area around the map does not scroll as well.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0) {
        setZoom(m_zoom + steps * 0.5);
    }
    event->accept();
}

void BusinessMapView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeButtons();
}

// The buttons have no layout and are placed again on each resize. The 32 repeats the size set in
// mapButton. At a height of 320 the zoom buttons sit at 242 and 278, leaving 4 px between them.
void BusinessMapView::placeButtons() {
    const int x = width() - 32 - 10;
    m_myLocation->move(x, 10);
    m_zoomIn->move(x, height() - 2 * 32 - 14);
    m_zoomOut->move(x, height() - 32 - 10);
}

void BusinessMapView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 12, 12);
    painter.setClipPath(clip);
    painter.fillRect(rect(), QColor(0xEE, 0xF3, 0xE8));
    // The world position of the view's top left corner, which both painters below subtract to get
    // from world to screen pixels.
    const QPointF topLeft = project(m_centre, m_zoom) - QPointF(width() / 2.0, height() / 2.0);
    if (m_tileAddress.isEmpty()) {
        paintGrid(painter, topLeft);
    } else {
        paintTiles(painter, topLeft);
    }

    // The pin: its point is the centre.
    const QPointF tip(width() / 2.0, height() / 2.0);
    // Two mirrored curves run from the tip to a top 44 px above it and back. The tip, not the
    // middle of the pin, marks the reported centre.
    QPainterPath pin;
    pin.moveTo(tip);
    pin.cubicTo(tip + QPointF(-14, -18), tip + QPointF(-16, -40), tip + QPointF(0, -44));
    pin.cubicTo(tip + QPointF(16, -40), tip + QPointF(14, -18), tip);
    painter.setPen(QPen(QColor(0xB7, 0x1C, 0x1C), 1.5));
    painter.setBrush(QColor(0xE5, 0x39, 0x35));
    painter.drawPath(pin);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(tip + QPointF(0, -30), 5.5, 5.5);

    const QString label = MapCoordinates::text(m_centre.latitude) + QStringLiteral(", ") +
                          MapCoordinates::text(m_centre.longitude);
    QFont font = painter.font();
    // Sets its own size, because paintGrid leaves the painter with a 10 px font. The box is 16 px
    // wider than the text, 8 on each side, and has no outline as the pen is still off from the
    // pin's hole.
    font.setPixelSize(12);
    painter.setFont(font);
    const QRectF box(10, height() - 30, painter.fontMetrics().horizontalAdvance(label) + 16, 20);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRoundedRect(box, 4, 4);
    painter.setPen(QColor(0x1D, 0x26, 0x2C));
    painter.drawText(box, Qt::AlignCenter, label);
}

void BusinessMapView::paintGrid(QPainter &painter, QPointF topLeft) {
    // Lines at the coarsest step of degrees that stays at least 80 px apart.
    static constexpr double steps[] = {0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005,
                                       0.01,   0.02,   0.05,   0.1,   0.2,   0.5,
                                       1,      2,      5,      10,    20,    45};
    // The steps ascend, so the first that fits is the smallest one with enough space. At zoom 10 a
    // degree is about 728 px: 0.1 gives 73 px and fails, 0.2 gives 146 px and is taken. At zoom 2
    // even 20 degrees span only 57 px, so 45 remains.
    const double perDegree = worldSize(m_zoom) / 360.0;
    double step = 45;
    for (double s : steps) {
        if (s * perDegree >= 80) {
            step = s;
            break;
        }
    }
    const MapPoint westNorth = unproject(topLeft, m_zoom);
    const MapPoint eastSouth = unproject(topLeft + QPointF(width(), height()), m_zoom);
    painter.setPen(QPen(QColor(0xC5, 0xD3, 0xBE), 1));
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    // Just enough digits to tell neighbouring lines apart: a step of 0.05 gives 2, and whole
    // degrees give none.
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step)));
    // Unwrapped, so a view across the date line still gets its lines.
    const double west = topLeft.x() / perDegree - 180.0;
    const double east = (topLeft.x() + width()) / perDegree - 180.0;
    for (double lng = std::floor(west / step) * step; lng <= east; lng += step) {
        // Longitude is linear in pixels, so no projection is needed. The position uses the
        // unwrapped value, while the label goes through the coordinate rule.
        const double x = (lng + 180.0) * perDegree - topLeft.x();
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
        painter.drawText(QPointF(x + 3, 12),
                         QString::number(MapCoordinates::rule(0, lng).longitude, 'f', decimals));
    }
    // Starts at the line at or below the southern edge and goes one step past the northern one.
    // Each line is projected, because in Mercator the same step of latitude takes more pixels
    // further from the equator.
    for (double lat = std::floor(eastSouth.latitude / step) * step;
         lat <= westNorth.latitude + step; lat += step) {
        const double y = project({lat, m_centre.longitude}, m_zoom).y() - topLeft.y();
        painter.drawLine(QPointF(0, y), QPointF(width(), y));
        painter.drawText(QPointF(3, y - 3), QString::number(lat, 'f', decimals));
    }
}

void BusinessMapView::paintTiles(QPainter &painter, QPointF topLeft) {
    // Tiles exist only for whole levels, so the nearest is taken and scaled. Zoom 12.5 uses level
    // 13 at a scale of 0.707, about 181 px a tile; zoom 12.4 uses level 12 at about 338 px.
    const int z = int(std::clamp(std::round(m_zoom), kMinZoom, kMaxZoom));
    const double scale = std::pow(2.0, m_zoom - z);  // tile pixels to screen pixels
    const double tile = kTileSize * scale;
    const int count = 1 << z;
    const QPointF origin = topLeft;
    const int firstX = int(std::floor(origin.x() / tile));
    // Rows are cut to the world, as there is nothing beyond its top and bottom. Columns are left
    // free and wrapped below, so the map repeats sideways.
    const int firstY = std::max(0, int(std::floor(origin.y() / tile)));
    const int lastX = int(std::floor((origin.x() + width()) / tile));
    const int lastY = std::min(count - 1, int(std::floor((origin.y() + height()) / tile)));
    for (int ty = firstY; ty <= lastY; ++ty) {
        for (int tx = firstX; tx <= lastX; ++tx) {
            // The remainder keeps the sign in C++, so the count is added before the second one:
            // with 4 columns, -1 becomes 3.
            const int wrappedX = ((tx % count) + count) % count;
            const QString key = QStringLiteral("%1/%2/%3").arg(z).arg(wrappedX).arg(ty);
            const QRectF target(tx * tile - origin.x(), ty * tile - origin.y(), tile, tile);
            if (const QImage *image = m_tiles.object(key)) {
                painter.drawImage(target, *image);
            } else {
                // Until the tile arrives its square shows the ground colour already painted.
                fetchTile(z, wrappedX, ty);
            }
        }
    }
}

void BusinessMapView::fetchTile(int z, int x, int y) {
    const QString key = QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y);
    // Every repaint asks again for each tile it lacks, so the set keeps one request per tile.
    if (m_fetching.contains(key)) {
        return;
    }
    QString address = m_tileAddress;
    address.replace(QLatin1String("{z}"), QString::number(z))
        .replace(QLatin1String("{x}"), QString::number(x))
        .replace(QLatin1String("{y}"), QString::number(y));
    const QUrl url(address);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        return;
    }
    // The network manager and its disk cache, up to 64 MiB, are made at the first request and
    // belong to the view.
    if (m_network == nullptr) {
        m_network = new QNetworkAccessManager(this);
        // Tile servers ask that tiles be kept, not fetched again on every visit.
        auto *cache = new QNetworkDiskCache(m_network);
        cache->setCacheDirectory(
            QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                .filePath(QStringLiteral("map-tiles")));
        cache->setMaximumCacheSize(64 * 1024 * 1024);
        m_network->setCache(cache);
    }
    m_fetching.insert(key);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Tandiro/%1 (business profile map)")
                          .arg(QCoreApplication::applicationVersion().isEmpty()
                                   ? QStringLiteral("1")
                                   : QCoreApplication::applicationVersion()));
    // Takes a copy from the disk cache even if it is stale, and goes to the network only without
    // one. The timeout below ends a stalled request as an error, through the same finished
    // handler.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(20000);
    QNetworkReply *reply = m_network->get(request);
    // With the view as context the handler does not run after the view is gone. The reply has to
    // be released by us, and later, since it is still sending its signal. Reading at most 4 MiB
    // bounds what one answer can take up in memory.
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] {
        reply->deleteLater();
        QImage image;
        if (reply->error() == QNetworkReply::NoError) {
            image.loadFromData(reply->read(4 * 1024 * 1024));
        }
        if (image.isNull()) {
            // Left in the fetching set: a failed tile is not asked for again this visit.
            return;
        }
        // Leaves the set on success, so a tile the cache later evicts can be fetched again. The
        // cache owns the image from here on and may delete it at any later insert, so its pointers
        // must not be kept.
        m_fetching.remove(key);
        m_tiles.insert(key, new QImage(std::move(image)));
        update();
    });
}
