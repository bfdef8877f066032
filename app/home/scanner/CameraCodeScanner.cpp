#include "home/scanner/CameraCodeScanner.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include "engine/LogCategory.h"
#include "home/scanner/FrameDecoder.h"

TANDIRO_LOGGING_CATEGORY(lcCodeScanner, "tandiro.scanner")

CameraCodeScanner::CameraCodeScanner(Detection detection, QObject *parent)
    : QObject(parent), m_detection(detection), m_decoder(std::make_unique<FrameDecoder>()) {
    connect(m_decoder.get(), &FrameDecoder::frameDecoded, this, &CameraCodeScanner::onFrameDecoded);
}

CameraCodeScanner::~CameraCodeScanner() {
    stop();
}

void CameraCodeScanner::setFormats(const QStringList &formats) {
    m_decoder->setFormats(formats);
}

bool CameraCodeScanner::cameraAvailable() {
    return !QMediaDevices::videoInputs().isEmpty();
}

bool CameraCodeScanner::start() {
    if (m_camera) {
        return true;
    }
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        qCInfo(lcCodeScanner) << "no camera; only pictures can be read";
        return false;
    }
    m_camera = new QCamera(device, this);
    if (m_resolution.isValid()) {
        QCameraFormat nearest;
        qint64 best = -1;
        for (const QCameraFormat &format : device.videoFormats()) {
            const QSize size = format.resolution();
            const qint64 distance = qAbs(qint64(size.width()) * size.height() -
                                         qint64(m_resolution.width()) * m_resolution.height());
            if (best < 0 || distance < best) {
                best = distance;
                nearest = format;
            }
        }
        if (!nearest.isNull()) {
            m_camera->setCameraFormat(nearest);
        }
    }
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraCodeScanner::onVideoFrame);
    connect(m_camera, &QCamera::errorOccurred, this, [](QCamera::Error, const QString &text) {
        qCWarning(lcCodeScanner).noquote() << "camera:" << text;
    });
    m_camera->start();
    return true;
}

void CameraCodeScanner::stop() {
    if (!m_camera) {
        return;
    }
    m_camera->stop();
    delete m_session;
    delete m_sink;
    delete m_camera;
    m_session = nullptr;
    m_sink = nullptr;
    m_camera = nullptr;
    m_torchOn = false;
}

bool CameraCodeScanner::torchSupported() const {
    return m_camera && (m_camera->isTorchModeSupported(QCamera::TorchOn) ||
                        m_camera->isFlashModeSupported(QCamera::FlashOn));
}

void CameraCodeScanner::toggleTorch() {
    if (!torchSupported()) {
        return;
    }
    m_torchOn = !m_torchOn;
    if (m_camera->isTorchModeSupported(QCamera::TorchOn)) {
        m_camera->setTorchMode(m_torchOn ? QCamera::TorchOn : QCamera::TorchOff);
    } else {
        m_camera->setFlashMode(m_torchOn ? QCamera::FlashOn : QCamera::FlashOff);
    }
}

bool CameraCodeScanner::zoomSupported() const {
    return m_camera && m_camera->maximumZoomFactor() > m_camera->minimumZoomFactor();
}

void CameraCodeScanner::setZoomScale(qreal scale) {
    if (!zoomSupported()) {
        return;
    }
    const qreal low = m_camera->minimumZoomFactor();
    const qreal high = m_camera->maximumZoomFactor();
    m_camera->setZoomFactor(low + (high - low) * qBound(0.0, scale, 1.0));
}

void CameraCodeScanner::onVideoFrame(const QVideoFrame &frame) {
    feedFrame(frame.toImage());
}

void CameraCodeScanner::feedFrame(const QImage &frame) {
    if (frame.isNull()) {
        return;
    }
    m_preview = frame;
    Q_EMIT previewChanged();
    m_decoder->offer(frame);
}

void CameraCodeScanner::onFrameDecoded(const BarcodeCapture &capture) {
    if (capture.barcodes.isEmpty()) {
        return;
    }
    if (m_detection == Detection::unrestricted) {
        Q_EMIT detected(capture);
        return;
    }
    BarcodeCapture fresh{{}, capture.size};
    for (const DetectedCode &code : capture.barcodes) {
        const QString key = code.format + QLatin1Char('\n') + code.rawValue.value_or(QString());
        if (!m_reported.contains(key)) {
            m_reported.insert(key);
            fresh.barcodes.append(code);
        }
    }
    if (!fresh.barcodes.isEmpty()) {
        Q_EMIT detected(fresh);
    }
}

void CameraCodeScanner::analyzeImage(const QString &path,
                                     std::function<void(bool, const BarcodeCapture &)> done) {
    m_decoder->analyzeFile(path, std::move(done));
}

int CameraCodeScanner::droppedFrames() const {
    return m_decoder->droppedFrames();
}
