#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QObject;

// The camera and the scan beep. They live in a module loaded the first time a scanner
// needs one, so the media libraries (and the sound servers they reach) stay out of the
// start-up.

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
};

namespace MediaDevices {
// The module's backend, loaded on the first call; null when the module is not there.
MediaBackend *backend();
}  // namespace MediaDevices

// The module's entry point.
extern "C" MediaBackend *tandiro_media_backend();
