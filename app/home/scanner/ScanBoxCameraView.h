#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class CameraCodeScanner;
class QLabel;
class QToolButton;

// The live camera view of the sale editor's scanner box: the camera picture covering the
// box, a round torch button at the top right, and each detection's first code (trimmed, not
// empty) handed on. Repeated reports of one code are not suppressed: the editor's scan lock
// decides how often a code held in front of the camera counts. The camera goes with the
// view.
class ScanBoxCameraView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanBoxCameraView)

public:
    ScanBoxCameraView(std::function<void(const QString &)> onCode, QWidget *parent = nullptr);
    ~ScanBoxCameraView() override;

    CameraCodeScanner &controller() const { return *m_controller; }
    // "Camera error: " and the error's name while the camera failed; empty otherwise.
    QString errorText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateTorchIcon();

    std::function<void(const QString &)> m_onCode;
    CameraCodeScanner *m_controller = nullptr;
    QToolButton *m_torch = nullptr;
    QLabel *m_error = nullptr;
};
