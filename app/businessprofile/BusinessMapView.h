#pragma once

#include <QCache>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QVariantAnimation>
#include <QWidget>

#include "businessprofile/MapCoordinates.h"

class QNetworkAccessManager;
class QToolButton;

// The map of the location page, drawn here: a plain ground with a grid of degrees, or
// raster tiles when a tile address is set, a fixed pin at the centre and the centre's
// coordinates. Dragging pans, the wheel and the buttons zoom; every camera move reports
// the new centre.
class BusinessMapView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessMapView)
public:
    static constexpr int kTileSize = 256;
    static constexpr double kMinZoom = 2;
    static constexpr double kMaxZoom = 19;

    explicit BusinessMapView(MapPoint initial, QWidget *parent = nullptr);

    MapPoint centre() const { return m_centre; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Moves the camera there over a short animation, reporting each step.
    void animateCamera(MapPoint target, double zoom = MapCoordinates::kZoom);
    // Puts the camera there at once.
    void jumpTo(MapPoint target, double zoom = MapCoordinates::kZoom);
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

    // "{z}", "{x}" and "{y}" are replaced; empty draws the plain ground. The build
    // setting gives the default.
    void setTileAddress(const QString &address);
    QString tileAddress() const { return m_tileAddress; }
    static QString defaultTileAddress();
    int tilesHeld() const { return int(m_tiles.size()); }

    QSize sizeHint() const override { return {400, 320}; }

Q_SIGNALS:
    void cameraMoved(MapPoint centre);
    void myLocationRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // World pixels at the zoom: x east from -180, y south from the Mercator top.
    static QPointF project(MapPoint point, double zoom);
    static MapPoint unproject(QPointF world, double zoom);
    void moveTo(MapPoint centre);
    void paintGrid(QPainter &painter, QPointF topLeft);
    void paintTiles(QPainter &painter, QPointF topLeft);
    void fetchTile(int z, int x, int y);
    void placeButtons();

    MapPoint m_centre;
    double m_zoom = MapCoordinates::kZoom;
    QPoint m_dragFrom;
    bool m_dragging = false;
    QVariantAnimation m_animation;
    MapPoint m_animFrom;
    MapPoint m_animTo;
    double m_zoomFrom = 0;
    double m_zoomTo = 0;
    QString m_tileAddress;
    QNetworkAccessManager *m_network = nullptr;
    QCache<QString, QImage> m_tiles;
    QSet<QString> m_fetching;
    QToolButton *m_zoomIn = nullptr;
    QToolButton *m_zoomOut = nullptr;
    QToolButton *m_myLocation = nullptr;
};
