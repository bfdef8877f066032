#pragma once

#include <QWidget>

#include <functional>

// What the camera screen shows where the machine has no camera: the message and, where the
// screen offers one, a way to the gallery instead.
class NoCameraView final : public QWidget {
    Q_OBJECT
public:
    // No gallery button when openGallery is empty.
    NoCameraView(std::function<void()> openGallery, QWidget *parent = nullptr);
};
