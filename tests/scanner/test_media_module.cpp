#include <QTest>

#include "home/scanner/CameraCodeScanner.h"
#include "home/scanner/MediaDevices.h"

// The camera and the beep come from the media module, which the app loads only when a
// scanner first asks, by its absolute path only.
class MediaModuleTest : public QObject {
    Q_OBJECT

private slots:
    // Loaded by its path beside the programs; this test links it, so it is the same copy.
    void theLoaderFindsTheModule() {
        MediaDevices::setModuleFolder(qEnvironmentVariable("TANDIRO_BIN"));
        MediaBackend *media = MediaDevices::backend();
        QVERIFY(media);
        QCOMPARE(media, tandiro_media_backend());
        QCOMPARE(MediaDevices::backend(), media);
    }

    void aMachineWithoutACameraStillReadsPictures() {
        CameraCodeScanner scanner;
        if (CameraCodeScanner::cameraAvailable()) {
            QSKIP("this machine has a camera");
        }
        QVERIFY(!scanner.start());
        QVERIFY(!scanner.running());
        QVERIFY(!scanner.torchSupported());
        QVERIFY(!scanner.zoomSupported());
        scanner.toggleTorch();
        QVERIFY(!scanner.torchOn());
    }
};

QTEST_MAIN(MediaModuleTest)
#include "test_media_module.moc"
