/*
 * Keeps three views of one point in step: the stored target, the two coordinate fields and the map
 * camera. The first show queues determinePosition, which creates a position source and waits for
 * its update or its error; both outcomes store a point, leave the spinner and then place the
 * camera. Typed coordinates follow the same store-then-move path, while camera moves reported by
 * the map are stored and written to the fields without moving the map again. m_source marks the
 * attempt under way, and m_loading together with m_target decides which of the two stacked pages
 * is visible.
 */
#include "businessprofile/BusinessMaps.h"

#include <QGeoPositionInfoSource>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

#include "businessprofile/BusinessMapView.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/Loading.h"
#include "components/TextEditingController.h"
#include "engine/LogCategory.h"
#include "ui/Util.h"

TANDIRO_LOGGING_CATEGORY(lcBusinessMap, "tandiro.businessprofile.map")

namespace {

// NoError is filtered out by the caller, so the default branch only serves real failures without a
// text of their own, such as UnknownSourceError.
QString sourceErrorText(QGeoPositionInfoSource::Error error) {
    switch (error) {
        case QGeoPositionInfoSource::AccessError:
            return QStringLiteral("Exception: Location permission denied");
        case QGeoPositionInfoSource::ClosedError:
            return QStringLiteral("Exception: Location services disabled.");
        case QGeoPositionInfoSource::UpdateTimeoutError:
            return QStringLiteral("The position could not be had in time");
        default:
            return QStringLiteral("The position source failed");
    }
}

}  // namespace

// Returns a reference to a function-local static, so assigning through it replaces the factory for
// every later attempt in the process, not just for one page.
BusinessMaps::PositionSourceFactory &BusinessMaps::positionSourceFactory() {
    static PositionSourceFactory factory = [](QObject *parent) {
        return QGeoPositionInfoSource::createDefaultSource(parent);
    };
    return factory;
}

BusinessMaps::BusinessMaps(QWidget *parent)
    : QWidget(parent),
      m_latText(new TextEditingController({}, this)),
      m_lngText(new TextEditingController({}, this)) {
    setObjectName(QStringLiteral("BusinessMaps"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    m_spinner = new QWidget(m_stack);
    auto *spinnerLayout = new QVBoxLayout(m_spinner);
    spinnerLayout->addWidget(new Loading(60, m_spinner), 0, Qt::AlignCenter);
    m_stack->addWidget(m_spinner);

    m_content = new QWidget(m_stack);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(10);
    auto *intro = new QLabel(QStringLiteral("Update your contact details to stay in touch with "
                                            "your customers in real time."),
                             m_content);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: #797C7B; font-size: 12px;"));
    column->addWidget(intro);
    m_map = new BusinessMapView(MapCoordinates::kFallback, m_content);
    connect(m_map, &BusinessMapView::cameraMoved, this, &BusinessMaps::_onCameraMove);
    connect(m_map, &BusinessMapView::myLocationRequested, this, &BusinessMaps::determinePosition);
    column->addWidget(m_map, 1);
    auto *fields = new QHBoxLayout();
    fields->setSpacing(12);
    // The last tuple entry is the address of a member pointer, so the assignment in the loop fills
    // m_lat on the first pass and m_lng on the second.
    for (const auto &[label, name, controller, field] :
         {std::tuple{QStringLiteral("Latitude"), QStringLiteral("latitude"), m_latText, &m_lat},
          {QStringLiteral("Longitude"), QStringLiteral("longitude"), m_lngText, &m_lng}}) {
        auto *box = new HeadingTextFormField(controller, QString(),
                                             {.headingtext = label,
                                              .showhinttext = false,
                                              .minHeight = 40,
                                              .type = KeyboardType::Decimal},
                                             m_content);
        *field = box->field();
        (*field)->setObjectName(name);
        // Submitting either field reads both, because a point needs the pair.
        connect(*field, &FormTextField::submitted, this, &BusinessMaps::_moveToEnteredLocation);
        fields->addWidget(box, 1);
    }
    column->addLayout(fields);
    m_stack->addWidget(m_content);
    // m_loading starts true, so the page opens on the spinner.
    refresh();
}

void BusinessMaps::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A page in a wizard can be shown many times; the flag keeps a return to it from asking again
    // and overwriting the point chosen meanwhile.
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &BusinessMaps::determinePosition);
    }
}

void BusinessMaps::refresh() {
    // The content needs both a finished attempt and a stored point. _updatePosition stores the
    // point while m_loading is still true, so the spinner stays until finishAttempt.
    m_stack->setCurrentWidget(m_loading || !m_target ? m_spinner : m_content);
}

void BusinessMaps::determinePosition() {
    if (m_source != nullptr) {
        return;  // an attempt is under way
    }
    m_loading = true;
    refresh();
    // The system grants location to desktop programs without asking here, so the
    // permission counts as given.
    QGeoPositionInfoSource *source = positionSourceFactory()(this);
    // m_source is still null on this path, so a later request can try again.
    if (source == nullptr) {
        positionFailed(QStringLiteral("Exception: Location services disabled."));
        return;
    }
    // Set before requestUpdate, because both handlers ignore a source that is not the current one,
    // and a source may answer before that call returns.
    m_source = source;
    connect(source, &QGeoPositionInfoSource::positionUpdated, this,
            [this, source](const QGeoPositionInfo &info) {
                // The old source lives until the event loop deletes it; a signal it still sends
                // after its attempt has ended is dropped here.
                if (source != m_source) {
                    return;
                }
                // The source is the sender of the running signal, so it must not be deleted
                // directly.
                source->deleteLater();
                m_source = nullptr;
                const QGeoCoordinate at = info.coordinate();
                if (!at.isValid()) {
                    positionFailed(QStringLiteral("The position source gave no position"));
                    return;
                }
                const MapPoint point = MapCoordinates::rule(at.latitude(), at.longitude());
                _updatePosition(point);
                // The content page comes to the front before the camera moves, so a flight plays
                // where it can be seen.
                finishAttempt();
                _animateCamera(point);
            });
    connect(source, &QGeoPositionInfoSource::errorOccurred, this,
            [this, source](QGeoPositionInfoSource::Error error) {
                if (source != m_source || error == QGeoPositionInfoSource::NoError) {
                    return;
                }
                source->deleteLater();
                m_source = nullptr;
                positionFailed(sourceErrorText(error));
            });
    source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    source->requestUpdate();
}

// A failure still leaves a usable page: the fallback point goes into the target, the fields and
// the camera, replacing whatever point was stored before.
void BusinessMaps::positionFailed(const QString &reason) {
    qCDebug(lcBusinessMap).noquote() << "Location error: " + reason;
    _updatePosition(MapCoordinates::kFallback);
    Util::showSnackBar(this, QStringLiteral("Could not get current location: ") + reason);
    finishAttempt();
    _animateCamera(MapCoordinates::kFallback);
}

void BusinessMaps::finishAttempt() {
    m_loading = false;
    refresh();
}

void BusinessMaps::_updatePosition(MapPoint position) {
    m_target = position;
    m_latText->setText(MapCoordinates::text(position.latitude));
    m_lngText->setText(MapCoordinates::text(position.longitude));
    refresh();
}

// Whichever path places the camera first uses up the jump, a failed attempt included; later calls
// fly from where the map stands.
void BusinessMaps::_animateCamera(MapPoint position) {
    if (!m_cameraPlaced) {
        m_cameraPlaced = true;
        m_map->jumpTo(position, MapCoordinates::kZoom);
        return;
    }
    m_map->animateCamera(position, MapCoordinates::kZoom);
}

void BusinessMaps::_moveToEnteredLocation() {
    const std::optional<MapPoint> point =
        MapCoordinates::parseTyped(m_latText->text(), m_lngText->text());
    // Text that gives no point changes nothing: target, camera and the typed text stay as they
    // are.
    if (!point) {
        return;
    }
    _updatePosition(*point);
    _animateCamera(*point);
}

// The map has already moved, so only the target and fields follow. Calling _animateCamera here
// would feed the map its own movement back.
void BusinessMaps::_onCameraMove(MapPoint position) {
    _updatePosition(position);
}
