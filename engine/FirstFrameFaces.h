#pragma once

#include <QString>
#include <QStringList>

#include "engine/EngineExport.h"

namespace engine {

// The face files the app's first frame draws with, as the app lists them in
// fonts/first-frame-faces.txt of its assets: one file name of that folder a line, blank
// lines and lines starting with '#' skipped. The host may register them while the font
// configuration is still being read, before the app's library loads. Absolute paths, in
// the list's order; a line naming anything but a file of the folder is left out. Empty
// when there is no list. Needs no application object.
TANDIRO_ENGINE_EXPORT QStringList firstFrameFaces(const QString &assetsDirectory);

}  // namespace engine
