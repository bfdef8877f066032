#include <QAudioOutput>
#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include "engine/LogCategory.h"
#include "home/scanner/MediaDevices.h"

// The media module: the camera and the scan beep on Qt Multimedia.

namespace {

TANDIRO_LOGGING_CATEGORY(lcMediaModule, "tandiro.scanner.media")

class QtCameraFeed final : public CameraFeed {
public:
    QtCameraFeed(QObject *owner, const QCameraDevice &device, const QSize &resolution,
                 std::function<void(const QImage &)> onFrame)
        : m_camera(new QCamera(device, owner)),
          m_session(new QMediaCaptureSession(owner)),
          m_sink(new QVideoSink(owner)) {
        if (resolution.isValid()) {
            QCameraFormat nearest;
            qint64 best = -1;
            for (const QCameraFormat &format : device.videoFormats()) {
                const QSize size = format.resolution();
                const qint64 distance = qAbs(qint64(size.width()) * size.height() -
                                             qint64(resolution.width()) * resolution.height());
                if (best < 0 || distance < best) {
                    best = distance;
                    nearest = format;
                }
            }
            if (!nearest.isNull()) {
                m_camera->setCameraFormat(nearest);
            }
        }
        m_session->setCamera(m_camera);
        m_session->setVideoSink(m_sink);
        QObject::connect(
            m_sink, &QVideoSink::videoFrameChanged, m_sink,
            [onFrame = std::move(onFrame)](const QVideoFrame &frame) { onFrame(frame.toImage()); });
        QObject::connect(m_camera, &QCamera::errorOccurred, m_camera,
                         [](QCamera::Error, const QString &text) {
                             qCWarning(lcMediaModule).noquote() << "camera:" << text;
                         });
        m_camera->start();
    }

    ~QtCameraFeed() override {
        m_camera->stop();
        delete m_session;
        delete m_sink;
        delete m_camera;
    }

    bool torchSupported() const override {
        return m_camera->isTorchModeSupported(QCamera::TorchOn) ||
               m_camera->isFlashModeSupported(QCamera::FlashOn);
    }

    void setTorch(bool on) override {
        if (m_camera->isTorchModeSupported(QCamera::TorchOn)) {
            m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
        } else {
            m_camera->setFlashMode(on ? QCamera::FlashOn : QCamera::FlashOff);
        }
    }

    bool zoomSupported() const override {
        return m_camera->maximumZoomFactor() > m_camera->minimumZoomFactor();
    }

    void setZoomScale(qreal scale) override {
        const qreal low = m_camera->minimumZoomFactor();
        const qreal high = m_camera->maximumZoomFactor();
        m_camera->setZoomFactor(low + (high - low) * qBound(0.0, scale, 1.0));
    }

private:
    QCamera *m_camera;
    QMediaCaptureSession *m_session;
    QVideoSink *m_sink;
};

class QtScanBeep final : public ScanBeep {
public:
    QtScanBeep(QObject *owner, const QString &path, std::function<void(const QString &)> onError)
        : m_output(new QAudioOutput(owner)), m_player(new QMediaPlayer(owner)) {
        m_output->setVolume(1.0f);
        m_player->setAudioOutput(m_output);
        m_player->setSource(QUrl::fromLocalFile(path));
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player,
                         [onError = std::move(onError)](QMediaPlayer::Error, const QString &text) {
                             if (onError) {
                                 onError(text);
                             }
                         });
    }

    ~QtScanBeep() override {
        delete m_player;
        delete m_output;
    }

    void play() override {
        m_player->setPosition(0);
        m_player->play();
    }

private:
    QAudioOutput *m_output;
    QMediaPlayer *m_player;
};

class QtMediaBackend final : public MediaBackend {
public:
    bool cameraAvailable() override { return !QMediaDevices::videoInputs().isEmpty(); }

    std::unique_ptr<CameraFeed> openCamera(QObject *owner, const QSize &resolution,
                                           std::function<void(const QImage &)> onFrame) override {
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull()) {
            return nullptr;
        }
        return std::make_unique<QtCameraFeed>(owner, device, resolution, std::move(onFrame));
    }

    std::unique_ptr<ScanBeep> openBeep(QObject *owner, const QString &path,
                                       std::function<void(const QString &)> onError) override {
        return std::make_unique<QtScanBeep>(owner, path, std::move(onError));
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) MediaBackend *tandiro_media_backend() {
    static QtMediaBackend backend;
    return &backend;
}
