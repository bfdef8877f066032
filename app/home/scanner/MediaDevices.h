#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

// The camera, the scan beep and videos' first frames. They live in a module loaded the
// first time a scanner, the camera screen or the viewer needs one, so the media libraries
// (and the sound servers they reach) stay out of the start-up.

// One open, running camera; destroying it stops the camera.
class CameraFeed {
public:
    virtual ~CameraFeed() = default;
    virtual bool torchSupported() const = 0;
    virtual void setTorch(bool on) = 0;
    virtual bool zoomSupported() const = 0;
    // 0 is the widest view, 1 the camera's closest zoom.
    virtual void setZoomScale(qreal scale) = 0;
};

// A short sound ready to play from its start.
class ScanBeep {
public:
    virtual ~ScanBeep() = default;
    virtual void play() = 0;
};

enum class CameraLens { front, back, external };

// One camera of the device.
struct CameraDescription {
    QString id;
    QString name;
    CameraLens lens = CameraLens::external;
    bool operator==(const CameraDescription &) const = default;
};

// One camera opened for photos and videos. Answers come later on the owner's thread; an
// error is a text, none on success.
class CameraController {
public:
    virtual ~CameraController() = default;
    // Frames of the live picture; set before initialize.
    virtual void setFrameSink(std::function<void(const QImage &)> sink) = 0;
    virtual void initialize(std::function<void(std::optional<QString> error)> done) = 0;
    virtual bool isInitialized() const = 0;
    virtual qreal minZoom() const = 0;
    virtual qreal maxZoom() const = 0;
    virtual void setZoom(qreal level) = 0;
    // x and y from 0 to 1 across the preview; false when the camera cannot.
    virtual bool setFocusPoint(const QPointF &point) = 0;
    virtual bool setExposurePoint(const QPointF &point) = 0;
    virtual void setTorch(bool on) = 0;
    virtual void takePicture(
        std::function<void(std::optional<QString> file, QString error)> done) = 0;
    // Why videos cannot be recorded here (no encoder); empty when they can.
    virtual QString recordingUnavailable() const = 0;
    // done once the recorder has really started, or with its error.
    virtual void startRecording(std::function<void(std::optional<QString> error)> done) = 0;
    virtual void stopRecording(
        std::function<void(std::optional<QString> file, QString error)> done) = 0;
    virtual bool isRecording() const = 0;
    // Width over height of the preview.
    virtual qreal previewAspectRatio() const = 0;
};

class MediaBackend {
public:
    virtual ~MediaBackend() = default;
    virtual bool cameraAvailable() = 0;
    // The default camera started at the format nearest `resolution` (any when invalid);
    // frames reach onFrame on the owner's thread. None without a camera.
    virtual std::unique_ptr<CameraFeed> openCamera(QObject *owner, const QSize &resolution,
                                                   std::function<void(const QImage &)> onFrame) = 0;
    // The sound file loaded for playing; errors while playing go to onError.
    virtual std::unique_ptr<ScanBeep> openBeep(QObject *owner, const QString &path,
                                               std::function<void(const QString &)> onError) = 0;
    virtual QList<CameraDescription> cameras() = 0;
    // The camera at the given quality ("high" or the camera's best), not yet initialised;
    // none when it is not there.
    virtual std::unique_ptr<CameraController> openController(QObject *owner,
                                                             const CameraDescription &camera,
                                                             bool highPreset) = 0;
    // The first picture of a video file, scaled to cover `bound`: the player reads and
    // decodes it on its own threads. done once, on the owner's thread unless the owner went
    // first; none when the file shows no picture.
    virtual void firstVideoFrame(QObject *owner, const QString &path, const QSize &bound,
                                 std::function<void(std::optional<QImage>)> done) = 0;
};

namespace MediaDevices {
// The module's backend, loaded on the first call from beside the executable (by its
// absolute path only); null when the module is not there.
MediaBackend *backend();
// Another folder to load it from, before the first call (tests, whose programs are not
// beside it).
void setModuleFolder(const QString &folder);
}  // namespace MediaDevices

// The module's entry point.
extern "C" MediaBackend *tandiro_media_backend();
