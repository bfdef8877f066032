#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "home/scanner/MediaDevices.h"
#include "media/camera/CameraScreen.h"
#include "media/camera/CameraScreens.h"
#include "media/camera/ShutterButton.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"

// The camera screen on Qt Multimedia's GStreamer backend with a camera it lists like a
// webcam: the test camera plugin, whose picture is GStreamer's test pattern at 640 x 480.
// The photo and the video are written by Qt's own capture and recorder.
class ModuleCameraTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    Navigator *m_nav = nullptr;
    QPushButton *m_open = nullptr;
    std::optional<MediaItem> m_result;
    int m_results = 0;

    CameraScreen *openCamera() {
        QTest::mouseClick(m_open, Qt::LeftButton);
        CameraScreen *camera = m_nav->topRoute()
                                   ? qobject_cast<CameraScreen *>(m_nav->topRoute()->content())
                                   : nullptr;
        if (camera != nullptr) {
            // GStreamer starts the pipeline on its own threads; a loaded machine is slow.
            [&] { QTRY_VERIFY_WITH_TIMEOUT(camera->controller() != nullptr, 30000); }();
        }
        return camera;
    }

private Q_SLOTS:
    void initTestCase() {
        // Before Qt Multimedia starts GStreamer, which reads it once.
        qputenv("GST_PLUGIN_PATH", TANDIRO_GST_TEST_PLUGINS);
        MediaDevices::setModuleFolder(qEnvironmentVariable("TANDIRO_BIN"));
        QVERIFY(MediaDevices::backend() != nullptr);
        QCOMPARE(qgetenv("QT_MEDIA_BACKEND"), QByteArray("gstreamer"));
        registerCameraScreens();
        m_window = std::make_unique<QWidget>();
        m_window->resize(420, 760);
        auto *column = new QVBoxLayout(m_window.get());
        column->setContentsMargins(0, 0, 0, 0);
        m_nav = new Navigator(m_window.get());
        m_nav->setKey(navigatorKey);
        column->addWidget(m_nav);
        m_nav->pushPage(QStringLiteral("/"), [this](QWidget *parent) {
            auto *page = new QWidget(parent);
            m_open = new QPushButton(QStringLiteral("Camera"), page);
            connect(m_open, &QPushButton::clicked, this, [this] {
                CameraRoad::openCamera(m_open, [this](const std::optional<MediaItem> &item) {
                    m_result = item;
                    ++m_results;
                });
            });
            return page;
        });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void init() {
        m_result.reset();
        m_results = 0;
    }

    void cleanup() {
        m_nav->popUntil([](const QString &name) { return name == QLatin1String("/"); });
        CameraScreen::tickMs = 1000;
    }

    void theTestCameraIsListed() {
        const QList<CameraDescription> cameras = MediaDevices::backend()->cameras();
        QCOMPARE(cameras.size(), 1);
        QCOMPARE(cameras.first().name, QStringLiteral("Test camera"));
        QVERIFY(MediaDevices::backend()->cameraAvailable());
    }

    void aTapTakesAPhoto() {
        CameraScreen *camera = openCamera();
        QVERIFY(camera != nullptr && camera->controller() != nullptr);
        // The live picture covers the screen: the test pattern's bars, not the black ground.
        QTRY_VERIFY_WITH_TIMEOUT(
            camera->grab().toImage().pixelColor(camera->width() / 2, 200) != QColor(Qt::black),
            15000);
        QVERIFY(m_window->grab().save(QStringLiteral("camera_module.png")));
        QTest::mouseClick(camera->shutter(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_results, 1, 20000);
        QVERIFY(m_result && m_result->kind == MediaKind::image && m_result->file);
        QImageReader reader(*m_result->file);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(640, 480));
        QFile::remove(*m_result->file);
    }

    void holdingRecordsAVideo() {
        CameraScreen::tickMs = 200;
        CameraScreen *camera = openCamera();
        QVERIFY(camera != nullptr && camera->controller() != nullptr);
        QVERIFY(camera->controller()->recordingUnavailable().isEmpty());
        QTest::mousePress(camera->shutter(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(camera->isRecording(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(camera->recordSeconds() >= 3, 10000);
        // Held until the recorder has written media time, not only until the screen's clock
        // ran: on a loaded machine the encoder may not have taken a frame in those ticks,
        // and the file then holds none.
        QObject *recorder = nullptr;
        for (QObject *child : camera->findChildren<QObject *>()) {
            recorder = child->inherits("QMediaRecorder") ? child : recorder;
        }
        QVERIFY(recorder != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(recorder->property("duration").toLongLong() >= 600, 20000);
        QTest::mouseRelease(camera->shutter(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_results, 1, 20000);
        QVERIFY(m_result && m_result->kind == MediaKind::video && m_result->file);
        QFile video(*m_result->file);
        QVERIFY(video.open(QIODevice::ReadOnly));
        QCOMPARE(QFileInfo(video).suffix(), QStringLiteral("mp4"));
        QCOMPARE(video.read(8).mid(4), QByteArray("ftyp"));  // an MP4 file, not an empty one
        QVERIFY(video.size() > 10000);
        video.close();
        QFile::remove(*m_result->file);
    }
};

QTEST_MAIN(ModuleCameraTest)
#include "test_module_camera.moc"
