#include <QFile>
#include <QTemporaryDir>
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

    // A video's first picture, scaled to cover the asked size; anything else answers none,
    // once, and soon.
    void firstVideoFrame_data() {
        QTest::addColumn<QString>("content");  // a fixture's name, else the file's text
        QTest::addColumn<QSize>("expected");
        QTest::newRow("video") << QStringLiteral("media/blue_160x120.mp4") << QSize(128, 96);
        QTest::newRow("not a video") << QStringLiteral("plain text") << QSize();
        QTest::newRow("missing") << QString() << QSize();
    }
    void firstVideoFrame() {
        QFETCH(QString, content);
        QFETCH(QSize, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("clip.mp4"));
        if (content.startsWith(QLatin1String("media/"))) {
            QVERIFY(QFile::copy(qEnvironmentVariable("TANDIRO_FIXTURES") + '/' + content, path));
        } else if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content.toUtf8());
        }
        QObject owner;
        int answers = 0;
        std::optional<QImage> frame;
        tandiro_media_backend()->firstVideoFrame(&owner, path, QSize(96, 96),
                                                 [&](const std::optional<QImage> &picture) {
                                                     ++answers;
                                                     frame = picture;
                                                 });
        QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 20000);
        QCOMPARE(frame ? frame->size() : QSize(), expected);
        if (frame) {
            const QColor middle = frame->pixelColor(frame->rect().center());
            QVERIFY(middle.blue() > 180 && middle.red() < 70 && middle.green() < 70);
        }
    }
};

QTEST_MAIN(MediaModuleTest)
#include "test_media_module.moc"
