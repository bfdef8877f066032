#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

// What the sale editor's code scanning reaches outside its layer: the camera view, the
// scan sound, the vibration and the signed-in user of the realtime link. The start-up
// fills them in (the home shell has the camera); left empty, the camera cannot be
// activated, no sound plays, nothing vibrates and the user id is 0.
struct SaleScanHooks {
    // The live camera view over parent, reporting each code it reads (trimmed, not empty)
    // to onCode; null when no view can be made.
    std::function<QWidget *(QWidget *parent, std::function<void(const QString &)> onCode)>
        cameraView;
    // The sound at path loaded for owner; the returned call plays it from its start. Empty
    // when it cannot be loaded.
    std::function<std::function<void()>(QObject *owner, const QString &path)> loadBeep;
    // A medium vibration pulse.
    std::function<void()> mediumImpact;
    // The realtime link's user id text.
    std::function<QString()> userId;
};

SaleScanHooks &saleScanHooks();
