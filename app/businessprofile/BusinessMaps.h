#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "businessprofile/MapCoordinates.h"

class BusinessMapView;
class QGeoPositionInfoSource;
class FormTextField;
class TextEditingController;
class QStackedWidget;

// The wizard's location page: asks the system for the current position, centres the map
// on it and shows the coordinates under the pin in two fields, which also move the map
// when typed into. The position stays in the page.
class BusinessMaps final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessMaps)
public:
    // The system's position source (null when the location service is off); tests put
    // their own in.
    using PositionSourceFactory = std::function<QGeoPositionInfoSource *(QObject *parent)>;
    static PositionSourceFactory &positionSourceFactory();

    explicit BusinessMaps(QWidget *parent = nullptr);

    const std::optional<MapPoint> &target() const { return m_target; }
    bool isLoading() const { return m_loading; }
    FormTextField *latitudeField() const { return m_lat; }
    FormTextField *longitudeField() const { return m_lng; }
    TextEditingController *latitudeText() const { return m_latText; }
    TextEditingController *longitudeText() const { return m_lngText; }
    BusinessMapView *mapView() const { return m_map; }

    void determinePosition();
    void _updatePosition(MapPoint position);
    void _animateCamera(MapPoint position);
    void _moveToEnteredLocation();
    void _onCameraMove(MapPoint position);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void positionFailed(const QString &reason);
    void finishAttempt();
    void refresh();

    bool m_started = false;
    bool m_cameraPlaced = false;  // the first position is shown without a flight there
    bool m_loading = true;
    std::optional<MapPoint> m_target;
    QPointer<QGeoPositionInfoSource> m_source;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_content = nullptr;
    BusinessMapView *m_map = nullptr;
    TextEditingController *m_latText;
    TextEditingController *m_lngText;
    FormTextField *m_lat = nullptr;
    FormTextField *m_lng = nullptr;
};
