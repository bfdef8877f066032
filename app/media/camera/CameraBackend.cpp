/*
 * Picks the cameras' source: the override given to setCurrent, or a forwarder that asks the media
 * module anew on each call. Without the module the forwarder answers with an empty list or a null
 * controller, so callers of open must check for null.
 */
#include "media/camera/CameraBackend.h"

namespace {

class ModuleCameras final : public CameraBackend {
public:
    QList<CameraDescription> cameras() override {
        MediaBackend *module = MediaDevices::backend();
        return module != nullptr ? module->cameras() : QList<CameraDescription>{};
    }
    std::unique_ptr<CameraController> open(QObject *owner, const CameraDescription &camera,
                                           bool highPreset) override {
        MediaBackend *module = MediaDevices::backend();
        return module != nullptr ? module->openController(owner, camera, highPreset) : nullptr;
    }
};

CameraBackend *g_override = nullptr;

}  // namespace

CameraBackend *CameraBackends::current() {
    static ModuleCameras module;
    return g_override != nullptr ? g_override : &module;
}

void CameraBackends::setCurrent(CameraBackend *backend) {
    g_override = backend;
}
