/*
 * Plays the part of camera hardware for the screen tests, without any device. The backend lists
 * made-up cameras, and each one opened becomes a controller that writes its calls into the
 * backend's log, so a test can still read the counts after the controller is gone. Answers come on
 * a later turn of the event loop, as from a real camera, while photos and recordings are written
 * to temporary files at once. The log is held by reference, so the backend must outlive its
 * controllers.
 */
#include "camera/support/FakeCamera.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <memory>

namespace {

// The counter keeps names apart when two files are asked for in the same millisecond: the first
// ends in _1.jpg, the next in _2.mp4.
QString tempFile(const QString &suffix) {
    static int n = 0;
    return QDir::temp().filePath(QStringLiteral("fake_%1_%2.%3")
                                     .arg(QDateTime::currentMSecsSinceEpoch())
                                     .arg(++n)
                                     .arg(suffix));
}

class FakeController final : public CameraController {
public:
    FakeController(QObject *owner, FakeCameraLog &log, qreal maxZoom)
        : m_owner(owner), m_log(log), m_maxZoom(maxZoom) {}
    // Counting here lets a test see the moment the screen lets go of its camera.
    ~FakeController() override { ++m_log.released; }

    void setFrameSink(std::function<void(const QImage &)> sink) override {
        m_sink = std::move(sink);
    }
    void initialize(std::function<void(std::optional<QString>)> done) override {
        // The sink gets its one frame before done is called, so the preview already has a picture
        // when the camera is reported ready. A sink set after this turn receives nothing.
        later([this, done] {
            m_initialized = true;
            QImage frame(640, 480, QImage::Format_RGB32);
            frame.fill(QColor(0x2E, 0x7D, 0x32));
            if (m_sink) {
                m_sink(frame);
            }
            done(std::nullopt);
        });
    }
    bool isInitialized() const override { return m_initialized; }
    qreal minZoom() const override { return 1.0; }
    qreal maxZoom() const override { return m_maxZoom; }
    void setZoom(qreal level) override { m_log.zooms.append(level); }
    bool setFocusPoint(const QPointF &) override { return true; }
    bool setExposurePoint(const QPointF &) override { return true; }
    void setTorch(bool) override {}
    void takePicture(std::function<void(std::optional<QString>, QString)> done) override {
        ++m_log.pictures;
        const QString file = tempFile(QStringLiteral("jpg"));
        // The photo's 800 x 600 differs from the 640 x 480 preview frame, so a test can tell by
        // size which of the two it was given.
        QImage shot(800, 600, QImage::Format_RGB32);
        shot.fill(Qt::darkCyan);
        shot.save(file, "JPEG", 95);
        later([done, file] { done(file, QString()); });
    }
    QString recordingUnavailable() const override { return m_log.recordingUnavailable; }
    void startRecording(std::function<void(std::optional<QString>)> done) override {
        ++m_log.starts;
        if (!m_log.recordingUnavailable.isEmpty()) {
            // The reason is copied now, so a later change to the log does not alter this answer.
            // The recording flag stays false.
            later([done, why = m_log.recordingUnavailable] { done(why); });
            return;
        }
        auto confirm = [this, done] {
            m_recording = true;
            done(std::nullopt);
        };
        // With holdStart the test plays the recorder and decides when the start is confirmed.
        // confirmStart runs at once and skips the check in later(), so it is to be called while
        // the controller is still open.
        if (m_log.holdStart) {
            m_log.confirmStart = confirm;
        } else {
            later(confirm);
        }
    }
    void stopRecording(std::function<void(std::optional<QString>, QString)> done) override {
        ++m_log.stops;
        // The flag drops at once and the file's name follows on a later turn. The file holds only
        // the word "video", enough for a path that exists but not for playing.
        m_recording = false;
        const QString file = tempFile(QStringLiteral("mp4"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write("video");
        out.close();
        later([done, file] { done(file, QString()); });
    }
    bool isRecording() const override { return m_recording; }
    qreal previewAspectRatio() const override { return 4.0 / 3.0; }

private:
    // Nothing arrives from a controller already released.
    void later(std::function<void()> fn) {
        // Two things cancel a pending answer: the timer is dropped if the owner is destroyed
        // first, and the weak pointer has expired if the controller was.
        QTimer::singleShot(0, m_owner, [alive = std::weak_ptr<int>(m_alive), fn = std::move(fn)] {
            if (!alive.expired()) {
                fn();
            }
        });
    }

    QPointer<QObject> m_owner;
    FakeCameraLog &m_log;
    qreal m_maxZoom;
    bool m_initialized = false;
    bool m_recording = false;
    std::function<void(const QImage &)> m_sink;
    // Only its lifetime matters, not its value. This is the sole strong reference, so it ends with
    // the controller.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace

// A count of 2 gives cam0 at the back and cam1 at the front; any further ones are front cameras
// too, and 0 leaves the list empty.
FakeCameraBackend::FakeCameraBackend(int count) {
    for (int i = 0; i < count; ++i) {
        list.append({QStringLiteral("cam%1").arg(i), QStringLiteral("Camera %1").arg(i),
                     i == 0 ? CameraLens::back : CameraLens::front});
    }
}

std::unique_ptr<CameraController> FakeCameraBackend::open(QObject *owner,
                                                          const CameraDescription &camera, bool) {
    log.opened.append(camera.id);
    // maxZoom is copied into the controller, so a test that wants another limit sets it before
    // opening.
    return std::make_unique<FakeController>(owner, log, maxZoom);
}
