#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>

#include "media/camera/CameraBackend.h"

// What the fake cameras were asked, shared by every controller of one backend.
struct FakeCameraLog {
    QStringList opened;  // camera ids in opening order
    int released = 0;
    int pictures = 0;
    int starts = 0;
    int stops = 0;
    QList<qreal> zooms;
    bool holdStart = false;  // the recorder confirms only when told
    QString recordingUnavailable;
    std::function<void()> confirmStart;
};

class FakeCameraBackend final : public CameraBackend {
public:
    explicit FakeCameraBackend(int count);

    FakeCameraLog log;
    QList<CameraDescription> list;
    qreal maxZoom = 4.0;

    QList<CameraDescription> cameras() override { return list; }
    std::unique_ptr<CameraController> open(QObject *owner, const CameraDescription &camera,
                                           bool highPreset) override;
};
