/*
 * Runs the camera screen: paints live frames, takes a photo on a tap or a video while the shutter
 * is held, and hands the result back by popping the route. A controller starts out in m_opening
 * and moves to m_controller only once initialize succeeds, so a non-null m_controller is the live
 * camera. Callbacks compare the controller pointer they captured with the members to tell whether
 * it was replaced meanwhile. Changes to recording, torch or controller go through refresh(), which
 * brings the widgets in line, while frames, zoom and focus are painted here and need only
 * update().
 */
#include "media/camera/CameraScreen.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "core/base/MediaItem.h"
#include "core/base/PrivateTemp.h"
#include "engine/LogCategory.h"
#include "media/camera/NoCameraView.h"
#include "media/camera/ShutterButton.h"
#include "ui/AppRoutes.h"
#include "ui/NavRouter.h"
#include "ui/NoticeHost.h"

TANDIRO_LOGGING_CATEGORY(lcCameraScreen, "tandiro.media.camera")

int CameraScreen::tickMs = 1000;

namespace {

// A dark round button with a white icon.
class CircleButton final : public QWidget {
public:
    CircleButton(const QString &name, const QString &icon, int edge, int iconSize, bool border,
                 std::function<void()> action, QWidget *parent)
        : QWidget(parent), m_border(border), m_action(std::move(action)) {
        setObjectName(name);
        setFixedSize(edge, edge);
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_icon = new MaterialIcon(icon, iconSize, Qt::white, this);
        // The icon lies over the middle of the button; letting the mouse through leaves the
        // release to the button, which runs the action.
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(m_icon, 0, Qt::AlignCenter);
    }
    MaterialIcon *icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(m_border ? QPen(QColor(255, 255, 255, 90), 1) : Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 120));
        // Half a pixel in on each side keeps the one-pixel border whole: at an edge of 44 the
        // outline runs from 0.5 to 43.5.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // A press that is dragged off the button and let go outside it does nothing.
        if (rect().contains(event->position().toPoint())) {
            m_action();
        }
    }

private:
    bool m_border;
    std::function<void()> m_action;
    MaterialIcon *m_icon;
};

// The dark pill behind the recording time.
class Pill final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 140));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setBrush(QColor(0xE5, 0x39, 0x35));
        // The dot spans x 10 to 18, which the pill's row keeps free by starting the text at 24.
        p.drawEllipse(QRectF(10, height() / 2.0 - 4, 8, 8));
    }
};

}  // namespace

CameraScreen::CameraScreen(QList<CameraDescription> cameras, QWidget *parent)
    : QWidget(parent),
      m_cameras(std::move(cameras)),
      _shutterScale(new QVariantAnimation(this)),
      _focusFade(new QVariantAnimation(this)) {
    build();
}

// The photo-only form: no video and no gallery, and the result is a path to a re-encoded JPEG. The
// quality is held to 0 to 100, so 150 becomes 100 and -1 becomes 0.
CameraScreen::CameraScreen(QList<CameraDescription> cameras, int photoQuality, QWidget *parent)
    : QWidget(parent),
      m_cameras(std::move(cameras)),
      m_photoOnly(true),
      m_quality(qBound(0, photoQuality, 100)),
      _shutterScale(new QVariantAnimation(this)),
      _focusFade(new QVariantAnimation(this)) {
    build();
}

// The controllers go while the other members still stand, since the callbacks given to them
// capture this screen and read those members.
CameraScreen::~CameraScreen() {
    m_recordTimer.stop();
    m_zoomBadgeTimer.stop();
    m_opening.reset();
    m_controller.reset();
}

// Shared by both constructors, which set m_cameras and m_photoOnly first because the layout
// depends on them. refresh() and _initializeCamera() come last, as they use the widgets made here.
void CameraScreen::build() {
    setObjectName(QStringLiteral("CameraScreen"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::StrongFocus);
    grabGesture(Qt::PinchGesture);

    _shutterScale->setDuration(120);
    _shutterScale->setStartValue(1.0);
    _shutterScale->setEndValue(0.88);
    _shutterScale->setEasingCurve(QEasingCurve::OutCubic);
    _focusFade->setDuration(600);
    _focusFade->setStartValue(1.0);
    _focusFade->setEndValue(0.0);
    _focusFade->setEasingCurve(QEasingCurve::OutCubic);
    // Each step of the fade stores the opacity with which paintEvent draws the focus frame.
    connect(_focusFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_focusOpacity = v.toReal();
        update();
    });

    m_recordTimer.setInterval(tickMs);
    connect(&m_recordTimer, &QTimer::timeout, this, &CameraScreen::onRecordTick);
    m_zoomBadgeTimer.setSingleShot(true);
    m_zoomBadgeTimer.setInterval(2000);
    connect(&m_zoomBadgeTimer, &QTimer::timeout, this, [this] {
        m_showZoomBadge = false;
        update();
    });

    m_spinner = new Loading(40, 3, this);
    m_spinner->setObjectName(QStringLiteral("cameraSpinner"));
    // Drawn over the dark preview, whatever the theme's primary colour.
    m_spinner->setColor(Qt::white);

    m_topBar = new QWidget(this);
    auto *top = new QHBoxLayout(m_topBar);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new CircleButton(
        QStringLiteral("cameraBack"), QStringLiteral("arrow_back"), 44, 20, false,
        [this] { NavRouter::pop(this, true); }, m_topBar));
    top->addStretch(1);
    m_timerPill = new Pill(m_topBar);
    m_timerPill->setFixedSize(96, 32);
    auto *pillRow = new QHBoxLayout(m_timerPill);
    pillRow->setContentsMargins(24, 0, 10, 0);
    m_timerText = new QLabel(m_timerPill);
    m_timerText->setObjectName(QStringLiteral("cameraRecordTime"));
    QFont timeFont = m_timerText->font();
    timeFont.setPixelSize(15);
    timeFont.setWeight(QFont::DemiBold);
    timeFont.setStyleHint(QFont::Monospace);
    m_timerText->setFont(timeFont);
    m_timerText->setStyleSheet(QStringLiteral("color: white"));
    pillRow->addWidget(m_timerText);
    top->addWidget(m_timerPill);
    top->addStretch(1);
    auto *flash = new CircleButton(
        QStringLiteral("cameraFlash"), QStringLiteral("flash_off"), 44, 20, false,
        [this] { _toggleFlash(); }, m_topBar);
    // Kept because refresh() swaps this icon for a new one and has to delete the old.
    m_flashIcon = flash->icon();
    top->addWidget(flash);

    m_bottom = new QWidget(this);
    auto *bottom = new QVBoxLayout(m_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(14);
    m_hint = new QLabel(m_bottom);
    m_hint->setObjectName(QStringLiteral("cameraHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setStyleSheet(QStringLiteral("color: #DDDDDD; font-size: 13px"));
    bottom->addWidget(m_hint);
    auto *buttons = new QHBoxLayout();
    m_galleryButton = new CircleButton(
        QStringLiteral("cameraGallery"), QStringLiteral("photo_library"), 52, 26, true,
        [this] { AppRoutes::gotoGallery(this, GalleryType::forChat); }, m_bottom);
    m_shutter = new ShutterButton(m_bottom);
    auto *flip = new CircleButton(
        QStringLiteral("cameraSwitch"), QStringLiteral("cameraswitch"), 52, 26, true,
        [this] { _toggleCamera(); }, m_bottom);
    buttons->addStretch(1);
    buttons->addWidget(m_galleryButton);
    buttons->addStretch(1);
    buttons->addWidget(m_shutter);
    buttons->addStretch(1);
    buttons->addWidget(flip);
    buttons->addStretch(1);
    bottom->addLayout(buttons);
    connect(_shutterScale, &QVariantAnimation::valueChanged, m_shutter,
            [this](const QVariant &v) { m_shutter->setPressScale(v.toReal()); });
    // A tap takes a photo; a hold records until it ends. The three slots check the state
    // themselves, so the shutter may signal at any time.
    connect(m_shutter, &ShutterButton::tapped, this, &CameraScreen::_takePicture);
    connect(m_shutter, &ShutterButton::longPressStarted, this, &CameraScreen::_startVideoRecording);
    connect(m_shutter, &ShutterButton::longPressEnded, this, &CameraScreen::_stopVideoRecording);
    // refresh() still sets the hint's text in this form but not its visibility, so the hint stays
    // hidden.
    if (m_photoOnly) {
        m_galleryButton->setVisible(false);
        m_hint->setVisible(false);
    }

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &CameraScreen::onAppStateChanged);
    if (!m_cameras.isEmpty()) {
        m_activeCamera = m_cameras.first();
    } else {
        // Nothing to wait for: say so, and offer the gallery where this form has one.
        m_noCamera = new NoCameraView(
            m_photoOnly ? std::function<void()>()
                        : [this] { AppRoutes::gotoGallery(this, GalleryType::forChat); },
            this);
        // The shutter, flip and flash have no camera to act on; the back button stays, being in
        // the top bar.
        m_bottom->setVisible(false);
        flash->setVisible(false);
    }
    // There is no controller yet, so this shows the spinner while a camera is opening; with
    // m_noCamera set it stays hidden.
    refresh();
    _initializeCamera();
}

// Opens m_activeCamera and makes it the live controller once it reports success. Used at the
// start, after a flip and on return from the background; without an active camera it does nothing.
void CameraScreen::_initializeCamera() {
    if (!m_activeCamera) {
        return;
    }
    // Assigning to m_opening also drops an opening still under way. The high preset is asked for
    // only with a front lens.
    m_opening = CameraBackends::current()->open(this, *m_activeCamera,
                                                m_activeCamera->lens == CameraLens::front);
    if (!m_opening) {
        qCWarning(lcCameraScreen).noquote() << "Camera init error: the camera is not there";
        return;
    }
    CameraController *opening = m_opening.get();
    // The captured pointer tells controllers apart: frames from one that is neither opening nor
    // live are dropped. Frames that come during the opening are stored, but paintEvent waits for
    // m_controller before drawing them.
    opening->setFrameSink([this, opening](const QImage &frame) {
        if (opening == m_controller.get() || opening == m_opening.get()) {
            m_frame = frame;
            update();
        }
    });
    opening->initialize([this, opening](const std::optional<QString> &error) {
        if (opening != m_opening.get()) {
            return;  // replaced meanwhile
        }
        if (error) {
            qCWarning(lcCameraScreen).noquote() << "Camera init error: " + *error;
            m_opening.reset();
            return;
        }
        m_minZoom = opening->minZoom();
        // qBound in _onScaleUpdate needs an ordered range, so a maximum below the minimum is
        // raised to it: 1.0 and 0.0 become 1.0 and 1.0, and the zoom cannot move.
        m_maxZoom = qMax(m_minZoom, opening->maxZoom());
        m_currentZoom = 1.0;
        // The object keeps its address in the move, so the pointer captured above now matches
        // m_controller and its frames go on being accepted.
        m_controller = std::move(m_opening);
        refresh();
    });
}

// Asks the live controller for a photo and ends the screen from the callback. Refused while a
// video is running or its start is still unanswered.
void CameraScreen::_takePicture() {
    if (!m_controller || !m_controller->isInitialized() || m_isRecording || m_startPending) {
        return;
    }
    _shutterScale->setDirection(QAbstractAnimation::Forward);
    _shutterScale->start();
    // 120 ms is the animation's own length, so the shutter shrinks to 0.88 and then grows back,
    // however long the photo takes.
    QTimer::singleShot(120, this, [this] {
        _shutterScale->setDirection(QAbstractAnimation::Backward);
        _shutterScale->start();
    });
    CameraController *controller = m_controller.get();
    controller->takePicture(
        [this, controller](const std::optional<QString> &file, const QString &) {
            // The camera may have been flipped or released since the request, so only a controller
            // that is still live is told to turn the torch off.
            if (controller == m_controller.get()) {
                controller->setTorch(false);
            }
            if (!file || !QFileInfo::exists(*file)) {
                _showSnackBar(QStringLiteral("Failed to take photo"));
                return;
            }
            if (m_photoOnly) {
                finishPhoto(*file);
            } else {
                // The usual form returns a MediaItem, the photo-only form a plain path from
                // finishPhoto.
                NavRouter::pop(this, true, QVariant::fromValue(MediaItem::image(*file)));
            }
        });
}

void CameraScreen::finishPhoto(const QString &file) {
    // The picker hands on a JPEG at its own quality.
    QImageReader reader(file);
    // Turns the pixels by the orientation stored in the photo, so the re-encoded copy stays the
    // right way up.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    const QString out = privatetemp::newFile(QStringLiteral("camera"), QStringLiteral("jpg"));
    // Tested from left to right, so save runs only with a decoded image and a path to write to. On
    // failure a partly written copy is removed and the screen stays open.
    if (image.isNull() || out.isEmpty() || !image.save(out, "JPEG", m_quality)) {
        QFile::remove(out);
        _showSnackBar(QStringLiteral("Failed to take photo"));
        return;
    }
    QFile::remove(file);  // only the re-encoded copy is handed on
    NavRouter::pop(this, true, out);
}

// Starting is asynchronous: m_startPending covers the time from request to answer and holds off
// photos and a second start, while m_isRecording turns true only on success.
void CameraScreen::_startVideoRecording() {
    if (m_photoOnly || !m_controller || !m_controller->isInitialized() ||
        m_controller->isRecording() || m_isRecording || m_startPending) {
        return;
    }
    m_startPending = true;
    // A request left over from a start that failed must not end the recording that begins now.
    m_stopRequested = false;
    CameraController *controller = m_controller.get();
    controller->startRecording([this, controller](const std::optional<QString> &error) {
        // Cleared before the controller is compared, so an answer from a replaced controller also
        // lifts the block on photos and recordings.
        m_startPending = false;
        if (controller != m_controller.get()) {
            return;
        }
        if (error) {
            m_isRecording = false;
            _showSnackBar(QStringLiteral("Recording failed: ") + *error);
            refresh();
            return;
        }
        m_isRecording = true;
        m_recordSeconds = 0;
        m_recordProgress = 0;
        // Set again for each recording, so a changed tickMs takes effect without building a new
        // screen.
        m_recordTimer.setInterval(tickMs);
        m_recordTimer.start();
        refresh();
        // Say the shutter is let go after 100 ms and the start is answered after 300 ms: the
        // release only set m_stopRequested, and the stop happens here. It has to follow
        // m_isRecording = true, or _stopVideoRecording would return early.
        if (std::exchange(m_stopRequested, false)) {
            _stopVideoRecording();  // the shutter was let go before the start came
        }
    });
}

// Reached from the shutter's release, from the time limit in onRecordTick and from a start that
// was answered late.
void CameraScreen::_stopVideoRecording() {
    // After the time limit has ended a recording, the shutter's later release finds m_isRecording
    // false and changes nothing. Before the start is answered, the release is remembered instead.
    if (!m_isRecording) {
        if (m_startPending) {
            m_stopRequested = true;
        }
        return;
    }
    // The recording state is cleared before the controller is asked, so the widgets change at once
    // and a second call returns early while the file is being finished.
    m_recordTimer.stop();
    m_isRecording = false;
    m_recordProgress = 0;
    m_recordSeconds = 0;
    refresh();
    CameraController *controller = m_controller.get();
    controller->stopRecording(
        [this, controller](const std::optional<QString> &file, const QString &error) {
            if (controller == m_controller.get()) {
                controller->setTorch(false);
            }
            if (!file) {
                // No file and no error text ends quietly, with the screen left open.
                if (!error.isEmpty()) {
                    _showSnackBar(QStringLiteral("Failed to save video"));
                }
                return;
            }
            if (QFileInfo::exists(*file)) {
                NavRouter::pop(this, true, QVariant::fromValue(MediaItem::video(*file)));
            }
        });
}

void CameraScreen::onRecordTick() {
    if (!m_isRecording) {
        return;
    }
    // Time is counted in ticks, not read from a clock, so a shorter tickMs makes the limit come
    // sooner.
    ++m_recordSeconds;
    // The cast avoids integer division, which would keep the progress at 0 until the last second.
    m_recordProgress = qBound(0.0, m_recordSeconds / qreal(_maxRecordSeconds), 1.0);
    refresh();
    if (m_recordSeconds >= _maxRecordSeconds) {
        _stopVideoRecording();
    }
}

// Two digits each, padded with zeros: 75 gives "01:15". Minutes do not roll over into hours, so
// 3600 gives "60:00".
QString CameraScreen::formatRecordTime(int seconds) {
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void CameraScreen::_toggleCamera() {
    if (m_cameras.size() <= 1 || m_isRecording) {
        return;
    }
    // Goes back and forth between the first two entries of the list, whatever their lenses; the
    // size check above makes at(1) valid.
    m_activeCamera = m_isBackCamera ? m_cameras.at(1) : m_cameras.at(0);
    m_isBackCamera = !m_isBackCamera;
    // The old controller is released before the next is opened, and its last frame is cleared so
    // that it does not show under the new camera. With m_controller null, refresh() brings the
    // spinner back.
    m_controller.reset();
    m_frame = QImage();
    refresh();
    _initializeCamera();
}

void CameraScreen::_toggleFlash() {
    m_isTorchOn = !m_isTorchOn;
    refresh();
    if (m_controller) {
        m_controller->setTorch(m_isTorchOn);
    }
}

void CameraScreen::_onTapToFocus(const QPointF &point) {
    if (!m_controller || !m_controller->isInitialized() || width() <= 0 || height() <= 0) {
        return;
    }
    // The point is a share of the widget's size: a tap at (100, 300) on 400 by 600 gives (0.25,
    // 0.5). The check above rules out a division by zero.
    const QPointF relative(point.x() / width(), point.y() / height());
    // Exposure follows only where the focus point was accepted; the frame is drawn either way.
    if (m_controller->setFocusPoint(relative)) {
        m_controller->setExposurePoint(relative);
    }
    m_focusPoint = point;
    // A fade still running from an earlier tap would overwrite the full opacity set next.
    _focusFade->stop();
    m_focusOpacity = 1;
    update();
    const QPointF shown = point;
    QTimer::singleShot(600, this, [this] { _focusFade->start(); });
    // The frame holds for 600 ms, fades for another 600 and is cleared at 1800. A tap elsewhere in
    // between has changed m_focusPoint, so the older timer leaves the newer frame alone.
    QTimer::singleShot(1800, this, [this, shown] {
        if (m_focusPoint == shown) {
            m_focusPoint.reset();
            update();
        }
    });
}

void CameraScreen::_onScaleStart() {
    m_baseZoom = m_currentZoom;
}

// The scale applies to the zoom stored by _onScaleStart, not to the current one, so that call must
// come first. With a base of 2.0, a scale of 1.5 asks for 3.0, held within the camera's range.
void CameraScreen::_onScaleUpdate(qreal scale) {
    if (scale == 1.0) {
        return;
    }
    const qreal zoom = qBound(m_minZoom, m_baseZoom * scale, m_maxZoom);
    // Skips steps too small to matter, and also a pinch that pushes on at a limit, where the
    // clamped zoom no longer changes.
    if (qAbs(zoom - m_currentZoom) < 0.01) {
        return;
    }
    m_currentZoom = zoom;
    m_showZoomBadge = true;
    if (m_controller) {
        m_controller->setZoom(zoom);
    }
    // Restarts the single-shot timer, so the badge goes 2 seconds after the last change, not after
    // the first.
    m_zoomBadgeTimer.start();
    update();
}

void CameraScreen::wheelEvent(QWheelEvent *event) {
    // Ctrl and the wheel stand in for a pinch on a desktop.
    if (!(event->modifiers() & Qt::ControlModifier) || event->angleDelta().y() == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    // Each wheel event is a gesture of its own, based on the current zoom: a step of 120 gives a
    // scale of 1.1, taking 2.0 to 2.2, and -120 gives 0.9, taking it to 1.8.
    _onScaleStart();
    _onScaleUpdate(1.0 + event->angleDelta().y() / 1200.0);
    event->accept();
}

bool CameraScreen::event(QEvent *event) {
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::BeginNativeGesture) {
            _onScaleStart();
            m_baseZoom = m_currentZoom;
        } else if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // A native zoom event carries only the change since the one before, so the base is
            // taken anew each time and the steps multiply: two of 0.1 lead from 1.0 to 1.21.
            _onScaleStart();
            _onScaleUpdate(1.0 + gesture->value());
        }
        return true;
    }
    return QWidget::event(event);
}

void CameraScreen::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        _onTapToFocus(event->position());
    }
}

void CameraScreen::onAppStateChanged(Qt::ApplicationState state) {
    // A desktop reports "inactive" whenever another window takes the focus: only a hidden or
    // suspended application gives the camera up.
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        // A running recording keeps its camera even in the background. Otherwise the flag notes
        // that the camera was given up here, so that becoming active reopens it only in that case.
        if (m_controller && m_controller->isInitialized() && !m_isRecording) {
            m_controller.reset();
            m_frame = QImage();
            m_releasedInBackground = true;
            refresh();
        }
    } else if (state == Qt::ApplicationActive && m_releasedInBackground) {
        m_releasedInBackground = false;
        _initializeCamera();
    }
}

void CameraScreen::_showSnackBar(const QString &text) {
    NoticeHost::forWindow(window())->showSnackBar(text, {}, 2000, true);
}

// Sets the widgets from the current state. Call it after changing m_controller, m_isRecording,
// m_isTorchOn or the recording counters; it is cheap enough in effect to repeat, as it keeps no
// state but the flash icon.
void CameraScreen::refresh() {
    m_spinner->setVisible(!m_controller && m_noCamera == nullptr);
    m_timerPill->setVisible(m_isRecording);
    m_timerText->setText(recordingTime());
    m_hint->setText(m_isRecording ? QStringLiteral("Release to stop")
                                  : QStringLiteral("Tap for photo · Hold for video"));
    // deleteLater leaves the old icon alive until control is back in the event loop, as this can
    // run inside the flash button's own mouse handler.
    m_flashIcon->deleteLater();
    // Found by object name, so the name must match the one given in build().
    auto *flash = m_topBar->findChild<QWidget *>(QStringLiteral("cameraFlash"));
    m_flashIcon =
        new MaterialIcon(m_isTorchOn ? QStringLiteral("flash_on") : QStringLiteral("flash_off"), 20,
                         Qt::white, flash);
    m_flashIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    flash->layout()->addWidget(m_flashIcon);
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_flashIcon->show();
    m_shutter->setRecording(m_isRecording, m_recordProgress);
    update();
}

void CameraScreen::placeOverlays() {
    if (m_noCamera != nullptr) {
        m_noCamera->setGeometry(rect());
        // The no-camera view fills the whole screen, so the bar is lifted above it to keep the
        // back button in reach.
        m_topBar->raise();
    }
    m_spinner->move(width() / 2 - m_spinner->width() / 2, height() / 2 - m_spinner->height() / 2);
    const int barWidth = int(width() * 0.9);
    // 56 is the middle of the 44-pixel bar, which puts its top at 34. At a width of 400 the bar is
    // 360 wide and starts at 20.
    m_topBar->setGeometry((width() - barWidth) / 2, 56 - 22, barWidth, 44);
    const int bottomHeight = m_bottom->sizeHint().height();
    m_bottom->setGeometry(0, height() - 50 - bottomHeight, width(), bottomHeight);
}

void CameraScreen::resizeEvent(QResizeEvent *) {
    // The spinner gets its size first, because placeOverlays centres it by that size.
    m_spinner->resize(m_spinner->sizeHint());
    placeOverlays();
}

void CameraScreen::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_controller && m_controller->isInitialized() && !m_frame.isNull()) {
        // The live picture covering the screen, cut at its middle.
        const QSize covered = m_frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        // A 1600 by 900 frame on a 400 by 800 screen grows to 1422 by 800 and starts at x = -511,
        // so the sides are cut equally.
        const QRect target(
            QPoint((width() - covered.width()) / 2, (height() - covered.height()) / 2), covered);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_frame);
    }
    p.setRenderHint(QPainter::Antialiasing);
    if (m_focusPoint) {
        p.setOpacity(m_focusOpacity);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(m_focusPoint->x() - 24, m_focusPoint->y() - 24, 48, 48), 6, 6);
        // Back to full opacity, or the zoom badge below would fade along with the focus frame.
        p.setOpacity(1);
    }
    if (m_showZoomBadge) {
        const QString text = QString::number(m_currentZoom, 'f', 1) + QStringLiteral("×");
        QFont font = p.font();
        font.setPixelSize(14);
        p.setFont(font);
        // Measured after the font is set, since the pill's width follows the text: 30 pixels of
        // text give a pill of 54, with 12 on each side.
        const int textWidth = p.fontMetrics().horizontalAdvance(text);
        const QRectF pill(width() / 2.0 - textWidth / 2.0 - 12, height() * 0.45 - 14,
                          textWidth + 24, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawRoundedRect(pill, 14, 14);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, text);
    }
}
