/*
 * Pushes the camera screen from a button on a root page and checks what it shows when the backend
 * lists no cameras. initTestCase() builds one window and Navigator for the whole run and registers
 * a label as the gallery screen. The first test clicks its way through that window, reading the
 * top route's content after each step. The second builds the screen directly and needs only the
 * backend.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "home/scanner/MediaDevices.h"
#include "media/camera/CameraScreen.h"
#include "media/camera/CameraScreens.h"
#include "media/camera/ShutterButton.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/ScreenRegistry.h"

// The camera screen on Qt Multimedia's own backend of this machine, which has no camera:
// the screen says so and offers the gallery instead of waiting for ever.
class NoCameraTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    Navigator *m_nav = nullptr;
    // Empty until the gallery builder runs, so the comparison at the end of the first test also
    // fails if no gallery was built.
    std::optional<GalleryType> m_galleryOpened;

    // Looks the route up afresh at each call, so a retried check sees a push as soon as it lands;
    // null while there is no route.
    QWidget *topContent() const {
        return m_nav->topRoute() != nullptr ? m_nav->topRoute()->content() : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        MediaDevices::setModuleFolder(qEnvironmentVariable("TANDIRO_BIN"));
        QVERIFY(MediaDevices::backend() != nullptr);
        // A skip raised in initTestCase() skips the tests of this class too, so they can count on
        // an empty camera list.
        if (!MediaDevices::backend()->cameras().isEmpty()) {
            QSKIP("this machine has a camera");
        }
        registerCameraScreens();
        ScreenRegistry::add<ScreenKey::Gallery>([this](const ScreenKey::Gallery &key) {
            m_galleryOpened = key.type;
            auto *gallery = new QLabel(QStringLiteral("Gallery"));
            gallery->setObjectName(QStringLiteral("galleryStub"));
            return gallery;
        });
        m_window = std::make_unique<QWidget>();
        m_window->resize(420, 760);
        auto *column = new QVBoxLayout(m_window.get());
        column->setContentsMargins(0, 0, 0, 0);
        m_nav = new Navigator(m_window.get());
        m_nav->setKey(navigatorKey);
        column->addWidget(m_nav);
        m_nav->pushPage(QStringLiteral("/"), [](QWidget *parent) {
            auto *page = new QWidget(parent);
            auto *open = new QPushButton(QStringLiteral("Camera"), page);
            open->setObjectName(QStringLiteral("openCamera"));
            // The button is also the context object: the connection ends with it, so the captured
            // pointer cannot outlive it.
            connect(open, &QPushButton::clicked, open, [open] {
                CameraRoad::openCamera(open, [](const std::optional<MediaItem> &) {});
            });
            return page;
        });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void theScreenSaysSoAndOffersTheGallery() {
        QTest::mouseClick(m_window->findChild<QPushButton *>(QStringLiteral("openCamera")),
                          Qt::LeftButton);
        CameraScreen *camera = nullptr;
        // The assignment is evaluated again at each retry. The cast gives null while the root page
        // is still on top, so this waits for the push and leaves the pointer set.
        QTRY_VERIFY((camera = qobject_cast<CameraScreen *>(topContent())) != nullptr);
        auto *text = camera->findChild<QLabel *>(QStringLiteral("cameraNoneText"));
        QVERIFY(text != nullptr);
        QTRY_VERIFY(text->isVisible());
        QCOMPARE(text->text(), QStringLiteral("No camera found"));
        QVERIFY(!camera->findChild<Loading *>(QStringLiteral("cameraSpinner"))->isVisible());
        QVERIFY(!camera->shutter()->isVisible());
        QVERIFY(camera->controller() == nullptr);
        QVERIFY(camera->findChild<QWidget *>(QStringLiteral("cameraBack"))->isVisible());
        QVERIFY(m_window->grab().save(QStringLiteral("camera_none.png")));

        auto *gallery = camera->findChild<QPushButton *>(QStringLiteral("cameraNoneGallery"));
        QVERIFY(gallery != nullptr && gallery->isVisible());
        QTest::mouseClick(gallery, Qt::LeftButton);
        QTRY_VERIFY(topContent() != nullptr &&
                    topContent()->objectName() == QLatin1String("galleryStub"));
        QCOMPARE(m_galleryOpened, GalleryType::forChat);
    }

    // The file picker's form has its own gallery: the screen only says there is no camera.
    void thePhotoOnlyFormOffersNoGallery() {
        CameraScreen photoOnly(MediaDevices::backend()->cameras(), 80);
        photoOnly.resize(420, 760);
        photoOnly.show();
        QVERIFY(QTest::qWaitForWindowExposed(&photoOnly));
        QVERIFY(photoOnly.findChild<QLabel *>(QStringLiteral("cameraNoneText"))->isVisible());
        // findChild() finds hidden children too, so null means the button was not made, not merely
        // hidden.
        QVERIFY(photoOnly.findChild<QPushButton *>(QStringLiteral("cameraNoneGallery")) == nullptr);
    }
};

QTEST_MAIN(NoCameraTest)
#include "test_no_camera.moc"
