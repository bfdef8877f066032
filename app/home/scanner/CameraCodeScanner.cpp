/*
 * Passes camera frames to a preview and a background decoder, and turns the decoder's answers into
 * detected signals. A frame enters through feedFrame, and its result comes back later in
 * onFrameDecoded, where repeats are filtered if the mode asks for it. The open feed marks the
 * scanner as running, and torch and zoom calls do nothing without it.
 */
#include "home/scanner/CameraCodeScanner.h"

#include <QLoggingCategory>

#include "engine/LogCategory.h"
#include "home/scanner/FrameDecoder.h"
#include "home/scanner/MediaDevices.h"

TANDIRO_LOGGING_CATEGORY(lcCodeScanner, "tandiro.scanner")

CameraCodeScanner::CameraCodeScanner(Detection detection, QObject *parent)
    : QObject(parent), m_detection(detection), m_decoder(std::make_unique<FrameDecoder>()) {
    connect(m_decoder.get(), &FrameDecoder::frameDecoded, this, &CameraCodeScanner::onFrameDecoded);
}

CameraCodeScanner::~CameraCodeScanner() {
    // The feed's callback captures this object, so the feed goes first, while the preview and the
    // reported set still exist.
    stop();
}

void CameraCodeScanner::setFormats(const QStringList &formats) {
    m_decoder->setFormats(formats);
}

bool CameraCodeScanner::cameraAvailable() {
    MediaBackend *media = MediaDevices::backend();
    return media && media->cameraAvailable();
}

bool CameraCodeScanner::start() {
    // A second call keeps the open feed; a resolution set meanwhile counts only after stop and a
    // new start.
    if (m_feed) {
        return true;
    }
    MediaBackend *media = MediaDevices::backend();
    m_feed = media ? media->openCamera(this, m_resolution,
                                       [this](const QImage &frame) { feedFrame(frame); })
                   : nullptr;
    if (!m_feed) {
        qCInfo(lcCodeScanner) << "no camera; only pictures can be read";
        return false;
    }
    return true;
}

void CameraCodeScanner::stop() {
    // The preview and the reported codes survive a stop, and a frame already with the decoder can
    // still be reported afterwards.
    m_feed.reset();
    m_torchOn = false;
}

bool CameraCodeScanner::torchSupported() const {
    return m_feed && m_feed->torchSupported();
}

void CameraCodeScanner::toggleTorch() {
    if (!torchSupported()) {
        return;
    }
    m_torchOn = !m_torchOn;
    m_feed->setTorch(m_torchOn);
}

bool CameraCodeScanner::zoomSupported() const {
    return m_feed && m_feed->zoomSupported();
}

void CameraCodeScanner::setZoomScale(qreal scale) {
    if (zoomSupported()) {
        m_feed->setZoomScale(scale);
    }
}

void CameraCodeScanner::feedFrame(const QImage &frame) {
    if (frame.isNull()) {
        return;
    }
    // Stored before the signal because receivers read it back through previewFrame.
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
        // The same text in two formats counts as two codes, and codes without text share one key
        // per format. If one frame holds A and the next A and B, the second signal lists only B.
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
    // The answer goes straight to the callback, so codes reported earlier are not filtered out
    // here.
    m_decoder->analyzeFile(path, std::move(done));
}

int CameraCodeScanner::droppedFrames() const {
    return m_decoder->droppedFrames();
}
