/*
 * Opens the camera screen by two ways: a registry entry that builds it with the key's JPEG
 * quality, and a push that turns the screen's closing result into a media item.
 */
#include "media/camera/CameraScreens.h"

#include "media/camera/CameraScreen.h"
#include "ui/NavRouter.h"
#include "ui/ScreenRegistry.h"

void registerCameraScreens() {
    ScreenRegistry::add<ScreenKey::CameraCapture>(
        [](const ScreenKey::CameraCapture &key) -> QWidget * {
            return new CameraScreen(CameraBackends::current()->cameras(), key.quality);
        });
}

void CameraRoad::openCamera(QWidget *viewer, Completion<std::optional<MediaItem>> done) {
    NavRouter::push(true, CameraScreen::pageName(),
                    new CameraScreen(CameraBackends::current()->cameras()), viewer,
                    Completion<QVariant>([done](const QVariant &result) {
                        // A result that does not hold a MediaItem, such as an empty one, reaches
                        // the caller as none.
                        if (result.canConvert<MediaItem>()) {
                            done(result.value<MediaItem>());
                        } else {
                            done(std::nullopt);
                        }
                    }));
}
