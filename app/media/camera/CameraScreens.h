#pragma once

#include <optional>

#include "core/async/Completion.h"
#include "core/base/MediaItem.h"

class QWidget;

// Registers the camera behind ScreenKey::CameraCapture (the file picker's photo-only form).
void registerCameraScreens();

namespace CameraRoad {
// The viewer's road to add from the camera: the camera screen under "camera_screen" on the
// window navigator; done gets the photo or video, or none.
void openCamera(QWidget *viewer, Completion<std::optional<MediaItem>> done);
}  // namespace CameraRoad
