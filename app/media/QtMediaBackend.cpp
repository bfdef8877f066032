/*
 * Implements the media interface on Qt Multimedia: live camera frames, a beep, photo and video
 * capture, and the first picture of a video file. QtMediaBackend picks the device and creates the
 * objects, and the exported function at the end hands it out. Qt answers by signals, so the
 * controller stores the caller's callback, starts the operation and empties the slot when the
 * matching signal comes. The camera and beep classes delete their Qt objects themselves and must
 * be destroyed before the owner that parents those objects, while FirstFrameGrab deletes itself.
 */
#include <QAudioDevice>
#include <QAudioInput>
#include <QAudioOutput>
#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageCapture>
#include <QLoggingCategory>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMediaRecorder>
#include <QMimeType>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <optional>
#include <utility>

#include "core/base/PrivateTemp.h"
#include "engine/LogCategory.h"
#include "home/scanner/MediaDevices.h"

// The media module: the camera and the scan beep on Qt Multimedia.

namespace {

TANDIRO_LOGGING_CATEGORY(lcMediaModule, "tandiro.scanner.media")

class QtCameraFeed final : public CameraFeed {
public:
    // Wires up the camera and starts it at once; onFrame then gets the frames until the feed is
    // destroyed. An invalid resolution leaves the camera on its default format.
    QtCameraFeed(QObject *owner, const QCameraDevice &device, const QSize &resolution,
                 std::function<void(const QImage &)> onFrame)
        : m_camera(new QCamera(device, owner)),
          m_session(new QMediaCaptureSession(owner)),
          m_sink(new QVideoSink(owner)) {
        if (resolution.isValid()) {
            QCameraFormat nearest;
            // -1 means that no format has been looked at yet, so the first one is taken whatever
            // its distance.
            qint64 best = -1;
            for (const QCameraFormat &format : device.videoFormats()) {
                const QSize size = format.resolution();
                // Compares pixel counts, not shapes, in 64 bits. For a wanted 1280x720 (921600) a
                // 640x480 format is 614400 away and 1920x1080 is 1152000 away, so 640x480 wins. At
                // equal distance the format listed first stays.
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
        m_session->setVideoSink(m_sink);
        m_session->setCamera(m_camera);  // last, as for the controller below
        QObject::connect(
            m_sink, &QVideoSink::videoFrameChanged, m_sink,
            [onFrame = std::move(onFrame)](const QVideoFrame &frame) { onFrame(frame.toImage()); });
        QObject::connect(m_camera, &QCamera::errorOccurred, m_camera,
                         [](QCamera::Error, const QString &text) {
                             qCWarning(lcMediaModule).noquote() << "camera:" << text;
                         });
        // Started after the connections are made, so that an early frame or a startup error is not
        // missed.
        m_camera->start();
    }

    ~QtCameraFeed() override {
        // The camera stops first, then the session goes before the sink and the camera it links.
        m_camera->stop();
        delete m_session;
        delete m_sink;
        delete m_camera;
    }

    bool torchSupported() const override {
        // A light that offers just flash mode counts too, because setTorch falls back to it.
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
        // Maps 0 to 1 onto the camera's own range: with factors from 1 to 5 a scale of 0.5 gives
        // 3, and a scale of 2 is cut to 1 and gives 5. Where both ends are equal the factor stays
        // there.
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
        // The source is set once, so play() only has to rewind and does not open the file for each
        // scan.
        m_player->setSource(QUrl::fromLocalFile(path));
        QObject::connect(m_player, &QMediaPlayer::errorOccurred, m_player,
                         [onError = std::move(onError)](QMediaPlayer::Error, const QString &text) {
                             if (onError) {
                                 onError(text);
                             }
                         });
    }

    ~QtScanBeep() override {
        // The player goes before the output it plays through.
        delete m_player;
        delete m_output;
    }

    void play() override {
        // Without the rewind, a scan during a running beep would not be heard as a new one, since
        // play() on a playing player just goes on.
        m_player->setPosition(0);
        m_player->play();
    }

private:
    QAudioOutput *m_output;
    QMediaPlayer *m_player;
};

// A camera for photos and videos: the capture session with its picture capture, recorder
// and microphone, the live picture through a video sink.
class QtCameraController final : public CameraController {
public:
    // Builds the session but leaves the camera off until initialize(). The handlers below capture
    // this and use the Qt object they listen to as context, so they end when the destructor
    // deletes that object.
    QtCameraController(QObject *owner, const QCameraDevice &device, bool highPreset)
        : m_camera(new QCamera(device, owner)),
          m_session(new QMediaCaptureSession(owner)),
          m_sink(new QVideoSink(owner)),
          m_capture(new QImageCapture(owner)),
          m_recorder(new QMediaRecorder(owner)),
          m_audio(new QAudioInput(owner)) {
        // The best format for a back camera; a middle one ("high") for a front one.
        QList<QCameraFormat> formats = device.videoFormats();
        // Rising by pixel count, so the last format is the largest and the middle index a medium
        // one. Formats of equal size have no fixed order among themselves.
        std::sort(formats.begin(), formats.end(),
                  [](const QCameraFormat &a, const QCameraFormat &b) {
                      return qint64(a.resolution().width()) * a.resolution().height() <
                             qint64(b.resolution().width()) * b.resolution().height();
                  });
        if (!formats.isEmpty()) {
            // With five formats highPreset takes index 2, the third smallest, and otherwise index
            // 4, the largest. With four it takes index 2 as well, the upper of the two middle
            // ones.
            m_camera->setCameraFormat(highPreset ? formats.at(formats.size() / 2) : formats.last());
        }
        m_session->setVideoSink(m_sink);
        m_session->setImageCapture(m_capture);
        m_session->setRecorder(m_recorder);
        // Sound only where there is a microphone: without one the recorder cannot start.
        if (!QMediaDevices::audioInputs().isEmpty()) {
            m_session->setAudioInput(m_audio);
        }
        // The camera last: each change to a running session pauses GStreamer's pipeline,
        // and a live camera's pipeline paused while it negotiates can stall for good.
        m_session->setCamera(m_camera);
        QObject::connect(m_sink, &QVideoSink::videoFrameChanged, m_sink,
                         [this](const QVideoFrame &frame) {
                             // Checked for each frame, so the sink can be set, replaced or cleared
                             // while the camera runs; without one the costly conversion to an
                             // image is skipped.
                             if (m_frameSink) {
                                 m_frameSink(frame.toImage());
                             }
                         });
        QObject::connect(m_camera, &QCamera::activeChanged, m_camera, [this](bool active) {
            if (active && m_initDone) {
                // Set before the callback, which may ask isInitialized() at once. std::exchange
                // empties the slot before the call, so the callback runs once and may itself store
                // a new one.
                m_initialized = true;
                std::exchange(m_initDone, {})(std::nullopt);
            }
        });
        QObject::connect(m_camera, &QCamera::errorOccurred, m_camera,
                         [this](QCamera::Error, const QString &text) {
                             qCWarning(lcMediaModule).noquote() << "camera:" << text;
                             // An error before the camera became active answers initialize(); a
                             // later one finds the slot empty and is just logged.
                             if (m_initDone) {
                                 std::exchange(m_initDone, {})(text);
                             }
                         });
        QObject::connect(m_capture, &QImageCapture::imageSaved, m_capture,
                         [this](int, const QString &file) {
                             if (m_pictureDone) {
                                 std::exchange(m_pictureDone, {})(file, QString());
                             }
                         });
        QObject::connect(m_capture, &QImageCapture::errorOccurred, m_capture,
                         [this](int, QImageCapture::Error, const QString &text) {
                             // Shares its slot with imageSaved: success passes the path and an
                             // empty text, failure passes nullopt and the reason. Whichever signal
                             // comes first uses up the callback.
                             if (m_pictureDone) {
                                 std::exchange(m_pictureDone, {})(std::nullopt, text);
                             }
                         });
        QObject::connect(m_recorder, &QMediaRecorder::recorderStateChanged, m_recorder,
                         [this](QMediaRecorder::RecorderState state) {
                             // Start and stop are answered when the recorder reports the new
                             // state, not when record() or stop() returns, because the file is
                             // complete only once the recorder has stopped.
                             if (state == QMediaRecorder::RecordingState && m_startDone) {
                                 std::exchange(m_startDone, {})(std::nullopt);
                             } else if (state == QMediaRecorder::StoppedState && m_stopDone) {
                                 // The recorder is asked for the path, since Qt may write to
                                 // another name than the one requested.
                                 const QString file = m_recorder->actualLocation().toLocalFile();
                                 std::exchange(m_stopDone, {})(file, QString());
                             }
                         });
        QObject::connect(m_recorder, &QMediaRecorder::errorOccurred, m_recorder,
                         [this](QMediaRecorder::Error, const QString &text) {
                             // A start that is still waiting gets the error first, otherwise a
                             // waiting stop does. The slot is emptied with it, so a StoppedState
                             // that follows the error does not answer the same request again.
                             if (m_startDone) {
                                 std::exchange(m_startDone, {})(text);
                             } else if (m_stopDone) {
                                 std::exchange(m_stopDone, {})(std::nullopt, text);
                             }
                         });
    }

    ~QtCameraController() override {
        // The handlers capture this, so the Qt objects have to go here, while the callback slots
        // still exist. Left to the owner, they could still call into a destroyed controller.
        m_camera->stop();
        delete m_session;
        delete m_recorder;
        delete m_capture;
        delete m_audio;
        delete m_sink;
        delete m_camera;
    }

    void setFrameSink(std::function<void(const QImage &)> sink) override {
        m_frameSink = std::move(sink);
    }

    void initialize(std::function<void(std::optional<QString>)> done) override {
        // Stored before start(), because the camera may report active or fail while that call is
        // still running.
        m_initDone = std::move(done);
        m_camera->start();
    }

    bool isInitialized() const override { return m_initialized; }
    qreal minZoom() const override { return m_camera->minimumZoomFactor(); }
    qreal maxZoom() const override { return m_camera->maximumZoomFactor(); }
    void setZoom(qreal level) override { m_camera->setZoomFactor(level); }

    bool setFocusPoint(const QPointF &point) override {
        // Either ability is enough to try; false tells the caller that this camera can do nothing
        // with a point.
        if (!m_camera->isFocusModeSupported(QCamera::FocusModeAutoNear) &&
            !(m_camera->supportedFeatures() & QCamera::Feature::CustomFocusPoint)) {
            return false;
        }
        // Qt takes the point relative to the frame, from 0,0 at the top left to 1,1 at the bottom
        // right.
        m_camera->setCustomFocusPoint(point);
        return true;
    }

    // Qt has no metering point: nothing to do, and nothing failed.
    bool setExposurePoint(const QPointF &) override { return true; }

    void setTorch(bool on) override {
        // Unlike QtCameraFeed there is no fallback to flash mode here, so a camera without a torch
        // mode ignores the call.
        if (m_camera->isTorchModeSupported(QCamera::TorchOn)) {
            m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
        }
    }

    void takePicture(std::function<void(std::optional<QString>, QString)> done) override {
        // Answered at once and without touching m_pictureDone, so a picture still being saved
        // keeps its callback.
        if (!m_capture->isReadyForCapture()) {
            done(std::nullopt, QStringLiteral("not ready"));
            return;
        }
        m_pictureDone = std::move(done);
        m_capture->captureToFile(tempFile(QStringLiteral("jpg")));
    }

    QString recordingUnavailable() const override {
        // An empty text means that recording is possible; startRecording relies on this and passes
        // a filled one on as its error.
        return videoFormat() ? QString() : QStringLiteral("no video encoder is installed");
    }

    void startRecording(std::function<void(std::optional<QString>)> done) override {
        const QString why = recordingUnavailable();
        if (!why.isEmpty()) {
            done(why);
            return;
        }
        // The empty reason above means that videoFormat() found something, so the optional may be
        // read. The pair is copied out of the temporary and stays valid.
        const auto [format, suffix] = *videoFormat();
        m_startDone = std::move(done);
        m_recorder->setMediaFormat(format);
        // The suffix comes from the same container as the format, so the name of the file matches
        // its content.
        m_recorder->setOutputLocation(QUrl::fromLocalFile(tempFile(suffix)));
        m_recorder->record();
    }

    void stopRecording(std::function<void(std::optional<QString>, QString)> done) override {
        // A recorder that is already stopped would report no change of state, and a stored
        // callback would wait for nothing.
        if (m_recorder->recorderState() == QMediaRecorder::StoppedState) {
            done(std::nullopt, QStringLiteral("not recording"));
            return;
        }
        m_stopDone = std::move(done);
        m_recorder->stop();
    }

    bool isRecording() const override {
        return m_recorder->recorderState() == QMediaRecorder::RecordingState;
    }

    qreal previewAspectRatio() const override {
        const QSize size = m_camera->cameraFormat().resolution();
        // The cast comes before the division, as 1920 / 1080 in whole numbers would give 1 and not
        // about 1.78. A format without a usable size, such as the null one of a camera with no
        // format set, gives 4:3.
        return size.isValid() && size.height() > 0 ? qreal(size.width()) / size.height()
                                                   : 4.0 / 3.0;
    }

private:
    // MP4 where it takes a video codec this machine can encode, else the first container
    // that does, with its file suffix; Qt picks the container's first codec it can encode.
    static std::optional<std::pair<QMediaFormat, QString>> videoFormat() {
        QList<QMediaFormat::FileFormat> files =
            QMediaFormat().supportedFileFormats(QMediaFormat::Encode);
        // removeAll returns how many entries it took out, so MP4 moves to the front only if this
        // machine can write it; the others keep their order.
        if (files.removeAll(QMediaFormat::MPEG4) > 0) {
            files.prepend(QMediaFormat::MPEG4);
        }
        for (const QMediaFormat::FileFormat file : files) {
            QMediaFormat format(file);
            // A container without a known suffix is passed over, since the file could not be named
            // after it.
            const QStringList suffixes = format.mimeType().suffixes();
            if (!format.supportedVideoCodecs(QMediaFormat::Encode).isEmpty() &&
                !suffixes.isEmpty()) {
                return std::pair{format, suffixes.first()};
            }
        }
        return std::nullopt;
    }

    // In the user's private folder, under a name no one can guess.
    static QString tempFile(const QString &suffix) {
        return privatetemp::newFile(QStringLiteral("capture"), suffix);
    }

    QCamera *m_camera;
    QMediaCaptureSession *m_session;
    QVideoSink *m_sink;
    QImageCapture *m_capture;
    QMediaRecorder *m_recorder;
    QAudioInput *m_audio;
    bool m_initialized = false;
    std::function<void(const QImage &)> m_frameSink;
    // Each slot holds the callback of one operation under way; an empty slot means that nobody is
    // waiting.
    std::function<void(std::optional<QString>)> m_initDone;
    std::function<void(std::optional<QString>, QString)> m_pictureDone;
    std::function<void(std::optional<QString>)> m_startDone;
    std::function<void(std::optional<QString>, QString)> m_stopDone;
};

// Plays a video without sound until its first picture reaches the sink, then stops. The
// player and the sink go with the grab, or with the owner.
class FirstFrameGrab final : public QObject {
public:
    // The limit for a file that brings neither a picture nor an error nor an end; after 15 seconds
    // the caller gets nullopt.
    static constexpr int timeoutMs = 15000;

    FirstFrameGrab(QObject *owner, const QString &path, const QSize &bound,
                   std::function<void(std::optional<QImage>)> done)
        : QObject(owner),
          m_player(new QMediaPlayer(this)),
          m_sink(new QVideoSink(this)),
          m_bound(bound),
          m_done(std::move(done)) {
        // A sink but no audio output is attached, which is what keeps the playback silent.
        m_player->setVideoSink(m_sink);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &FirstFrameGrab::onFrame);
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString &text) {
                    qCInfo(lcMediaModule).noquote() << "video picture:" << text;
                    finish(std::nullopt);
                });
        connect(
            m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                // Reaching the end without a picture is a failure too, as with a file that holds
                // nothing but sound.
                if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia) {
                    finish(std::nullopt);
                }
            });
        QTimer::singleShot(timeoutMs, this, [this] { finish(std::nullopt); });
        // The source is set after the signals are connected, so an error raised while it opens
        // still reaches finish().
        m_player->setSource(QUrl::fromLocalFile(path));
        m_player->play();
    }

private:
    void onFrame(const QVideoFrame &frame) {
        // More frames can arrive before the deferred deletion; the emptied m_done turns them away.
        // An invalid frame is skipped and the next one gets its chance.
        if (!m_done || !frame.isValid()) {
            return;
        }
        // The conversion of the one frame (the GPU's where there is one) stays on this
        // thread; the scaling goes to a worker.
        const QImage picture = frame.toImage();
        if (picture.isNull()) {
            return;
        }
        // Taken out before the work is handed over, so an error, the end of the file or the
        // timeout can no longer answer as well.
        auto done = std::exchange(m_done, {});
        // The worker gets copies and does not use this, because the grab may be deleted before the
        // scaling ends.
        QThreadPool::globalInstance()->start(
            [picture, bound = m_bound, done = std::move(done), owner = QPointer(parent())] {
                // Expanding means that the picture covers the bound and may exceed it on one side:
                // 1600x800 for a bound of 200x200 becomes 400x200, and cropping is left to the
                // caller. An invalid bound keeps the full size.
                const QImage scaled = bound.isValid()
                                          ? picture.scaled(bound, Qt::KeepAspectRatioByExpanding,
                                                           Qt::SmoothTransformation)
                                          : picture;
                // Goes back to the application's thread, where the owner is tested and done is
                // called. If the owner has gone meanwhile, the result is dropped and done does not
                // run.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [scaled, done, owner] {
                        if (owner) {
                            done(scaled);
                        }
                    },
                    Qt::QueuedConnection);
            });
        stopAndGo();
    }

    void finish(std::optional<QImage> picture) {
        // Error, end of file and timeout can all lead here, even one after another; the emptied
        // slot limits them to one answer.
        if (m_done) {
            std::exchange(m_done, {})(std::move(picture));
        }
        stopAndGo();
    }

    void stopAndGo() {
        m_player->stop();
        // Deferred, because this runs inside signals of the player and the sink, which are
        // children of this object and must outlive their own emission.
        deleteLater();
    }

    QMediaPlayer *m_player;
    QVideoSink *m_sink;
    QSize m_bound;
    std::function<void(std::optional<QImage>)> m_done;
};

class QtMediaBackend final : public MediaBackend {
public:
    bool cameraAvailable() override { return !QMediaDevices::videoInputs().isEmpty(); }

    std::unique_ptr<CameraFeed> openCamera(QObject *owner, const QSize &resolution,
                                           std::function<void(const QImage &)> onFrame) override {
        // The system's default camera; it is null on a machine without one, and the caller gets
        // nullptr in place of a feed.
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

    QList<CameraDescription> cameras() override {
        QList<CameraDescription> list;
        for (const QCameraDevice &device : QMediaDevices::videoInputs()) {
            // A camera that reports no position, as is usual for USB webcams, is listed as
            // external.
            const CameraLens lens =
                device.position() == QCameraDevice::FrontFace  ? CameraLens::front
                : device.position() == QCameraDevice::BackFace ? CameraLens::back
                                                               : CameraLens::external;
            list.append({QString::fromUtf8(device.id()), device.description(), lens});
        }
        return list;
    }

    std::unique_ptr<CameraController> openController(QObject *owner,
                                                     const CameraDescription &camera,
                                                     bool highPreset) override {
        for (const QCameraDevice &device : QMediaDevices::videoInputs()) {
            // The id is converted in the same way as in cameras(), so the two texts can be
            // compared. A camera unplugged since it was listed matches nothing and gives nullptr.
            if (QString::fromUtf8(device.id()) == camera.id) {
                return std::make_unique<QtCameraController>(owner, device, highPreset);
            }
        }
        return nullptr;
    }

    void firstVideoFrame(QObject *owner, const QString &path, const QSize &bound,
                         std::function<void(std::optional<QImage>)> done) override {
        // No pointer is kept: the grab belongs to owner and deletes itself after its answer.
        new FirstFrameGrab(owner, path, bound, std::move(done));
    }
};

}  // namespace

// C linkage and default visibility keep the name plain and exported, so it can be looked up in the
// built module. The backend is a static made at the first call, so the caller must not delete the
// pointer it gets.
extern "C" __attribute__((visibility("default"))) MediaBackend *tandiro_media_backend() {
    static QtMediaBackend backend;
    return &backend;
}
