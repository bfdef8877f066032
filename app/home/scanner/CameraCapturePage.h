#pragma once

#include <QWidget>

class CameraCodeScanner;
class QLabel;
class QPushButton;

// The camera of the picture picker: the live view of the scanners' camera layer and a
// capture button that saves the shown frame as a JPEG (at the picker's quality) and closes
// the page with its path. Without a camera it says so and closes with nothing.
class CameraCapturePage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CameraCapturePage)
public:
    explicit CameraCapturePage(int quality, QWidget *parent = nullptr);
    ~CameraCapturePage() override;

    CameraCodeScanner *camera() const { return m_camera; }
    QString errorText() const;
    QPushButton *captureButton() const { return m_capture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void capture();

    int m_quality;
    CameraCodeScanner *m_camera;
    QLabel *m_error;
    QPushButton *m_capture;
};
