#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace runner {

// Where the main window goes: the asked size, shrunk to what the screen's available area
// holds once the frame is counted, at the asked origin moved just far enough that frame
// and all lie inside that area. An empty area leaves the asked geometry as it is.
QRect placeWithin(const QRect &available, QPoint origin, QSize size, const QMargins &frame = {});

}  // namespace runner
