#pragma once

#include <QList>

#include <memory>

#include "home/scanner/MediaDevices.h"

class QObject;

// The cameras the camera screen takes photos and videos with: the media module's on this
// machine, or a test's.
class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    virtual QList<CameraDescription> cameras() = 0;
    virtual std::unique_ptr<CameraController> open(QObject *owner, const CameraDescription &camera,
                                                   bool highPreset) = 0;
};

namespace CameraBackends {
// The media module's cameras (none without the module) unless a test set its own.
CameraBackend *current();
// Not owned; null goes back to the module.
void setCurrent(CameraBackend *backend);
}  // namespace CameraBackends
