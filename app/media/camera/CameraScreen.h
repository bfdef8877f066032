#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

#include "media/camera/CameraBackend.h"

class Loading;
class MaterialIcon;
class NoCameraView;
class QLabel;
class QVariantAnimation;
class ShutterButton;

// Takes one photo (a tap on the shutter) or one video of at most 300 s (holding it) and
// closes with it as a MediaItem. In the photo-only form it closes with the path of the photo
// re-encoded as JPEG at the asked quality, and offers no video and no gallery. Without a
// camera it says so and offers the gallery instead.
class CameraScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int _maxRecordSeconds = 300;

    explicit CameraScreen(QList<CameraDescription> cameras, QWidget *parent = nullptr);
    // The photo-only form; quality 0..100 of the JPEG handed back.
    CameraScreen(QList<CameraDescription> cameras, int photoQuality, QWidget *parent = nullptr);
    ~CameraScreen() override;

    static QString pageName() { return QStringLiteral("camera_screen"); }
    // How long one tick of the recording timer is; tests shorten it.
    static int tickMs;

    CameraController *controller() const { return m_controller.get(); }
    const std::optional<CameraDescription> &activeCamera() const { return m_activeCamera; }
    bool isBackCamera() const { return m_isBackCamera; }
    bool isRecording() const { return m_isRecording; }
    bool isTorchOn() const { return m_isTorchOn; }
    qreal currentZoom() const { return m_currentZoom; }
    bool showZoomBadge() const { return m_showZoomBadge; }
    int recordSeconds() const { return m_recordSeconds; }
    qreal recordProgress() const { return m_recordProgress; }
    std::optional<QPointF> focusPoint() const { return m_focusPoint; }
    // "mm:ss" of the recording.
    QString recordingTime() const { return formatRecordTime(m_recordSeconds); }
    static QString formatRecordTime(int seconds);
    ShutterButton *shutter() const { return m_shutter; }

    void _toggleCamera();
    void _toggleFlash();
    void _onTapToFocus(const QPointF &point);
    void _onScaleStart();
    void _onScaleUpdate(qreal scale);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void build();
    void _initializeCamera();
    void _takePicture();
    void _startVideoRecording();
    void _stopVideoRecording();
    void onRecordTick();
    void onAppStateChanged(Qt::ApplicationState state);
    void _showSnackBar(const QString &text);
    void finishPhoto(const QString &file);
    void refresh();
    void placeOverlays();

    QList<CameraDescription> m_cameras;
    bool m_photoOnly = false;
    int m_quality = 90;

    std::unique_ptr<CameraController> m_controller;
    std::unique_ptr<CameraController> m_opening;  // being initialised
    std::optional<CameraDescription> m_activeCamera;
    bool m_isBackCamera = true;
    bool m_isRecording = false;
    bool m_startPending = false;   // asked to record, not yet confirmed
    bool m_stopRequested = false;  // released before the start was confirmed
    bool m_releasedInBackground = false;
    bool m_isTorchOn = false;
    qreal m_minZoom = 1.0;
    qreal m_maxZoom = 1.0;
    qreal m_currentZoom = 1.0;
    qreal m_baseZoom = 1.0;
    QTimer m_recordTimer;
    int m_recordSeconds = 0;
    qreal m_recordProgress = 0;
    std::optional<QPointF> m_focusPoint;
    qreal m_focusOpacity = 1;
    bool m_showZoomBadge = false;
    QTimer m_zoomBadgeTimer;
    QVariantAnimation *_shutterScale;
    QVariantAnimation *_focusFade;
    QImage m_frame;

    Loading *m_spinner = nullptr;
    QWidget *m_topBar = nullptr;
    QWidget *m_timerPill = nullptr;
    QLabel *m_timerText = nullptr;
    MaterialIcon *m_flashIcon = nullptr;
    QWidget *m_bottom = nullptr;
    QLabel *m_hint = nullptr;
    ShutterButton *m_shutter = nullptr;
    QWidget *m_galleryButton = nullptr;
    NoCameraView *m_noCamera = nullptr;  // only where there is no camera
};
