#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

#include "home/scanner/DetectedCode.h"

class CameraFeed;
class FrameDecoder;

// The camera code scanner the scanner screens read with: the desktop's camera (from the
// media module, loaded when a camera is first asked for), its frames decoded on a worker by
// zxing-cpp, and pictures from disk through the same decoding. A machine without a camera still
// analyses pictures.
class CameraCodeScanner final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CameraCodeScanner)
public:
    enum class Detection {
        noDuplicates,  // each distinct code is reported once
        unrestricted,  // every frame that holds a code is reported
    };

    explicit CameraCodeScanner(Detection detection = Detection::noDuplicates,
                               QObject *parent = nullptr);
    ~CameraCodeScanner() override;

    // zxing's format names ("QRCode", "EAN-13"); empty reads every format.
    void setFormats(const QStringList &formats);

    // The frame size asked of the camera; the nearest it offers is taken.
    void setResolution(const QSize &size) { m_resolution = size; }

    static bool cameraAvailable();
    // Starts the default camera; false when there is none.
    bool start();
    void stop();
    bool running() const { return m_feed != nullptr; }

    bool torchSupported() const;
    bool torchOn() const { return m_torchOn; }
    void toggleTorch();
    bool zoomSupported() const;
    // 0 is the widest view, 1 the camera's closest zoom.
    void setZoomScale(qreal scale);

    // The newest camera frame, for the preview.
    QImage previewFrame() const { return m_preview; }

    // A frame from any source, taken the way camera frames are: the preview shows it and
    // it is decoded off the UI thread.
    void feedFrame(const QImage &frame);
    // A picture file read for codes; `done` gets false when it is no readable picture.
    void analyzeImage(const QString &path, std::function<void(bool, const BarcodeCapture &)> done);

    int droppedFrames() const;

Q_SIGNALS:
    // A frame held codes; with noDuplicates only codes not reported before are listed.
    void detected(const BarcodeCapture &capture);
    void previewChanged();

private:
    void onFrameDecoded(const BarcodeCapture &capture);

    Detection m_detection;
    std::unique_ptr<FrameDecoder> m_decoder;
    std::unique_ptr<CameraFeed> m_feed;
    QImage m_preview;
    QSet<QString> m_reported;
    QSize m_resolution;
    bool m_torchOn = false;
};
