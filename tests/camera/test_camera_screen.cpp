/*
 * Drives the camera screen with mouse, wheel and application state events and checks what it asked
 * of the fake camera and what it handed back. One window with a Navigator serves all tests; its
 * base page has a button that opens the camera, and the callback given there stores the outcome in
 * m_result and m_results. A test installs a new fake backend, opens the screen, acts, then reads
 * the backend's log. cleanup returns to the base page, so each test starts from the same place.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "camera/support/FakeCamera.h"
#include "components/Loading.h"
#include "core/container/AppGlobals.h"
#include "media/camera/CameraScreen.h"
#include "media/camera/CameraScreens.h"
#include "media/camera/ShutterButton.h"
#include "shared/WidgetWaits.h"
#include "ui/FilePickerBottomSheet.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/NoticeHost.h"

class CameraScreenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    // Plain pointers, since Qt's parent chain owns both: the navigator belongs to the window and
    // the button to the base page.
    Navigator *m_nav = nullptr;
    QPushButton *m_open = nullptr;
    std::unique_ptr<FakeCameraBackend> m_backend;
    std::optional<MediaItem> m_result;
    // Counts the answers, because an empty m_result alone could mean either no answer yet or a
    // screen closed without a picture.
    int m_results = 0;

    // Null when there is no route or the top one shows something other than the camera.
    CameraScreen *screen() {
        return m_nav->topRoute() ? qobject_cast<CameraScreen *>(m_nav->topRoute()->content())
                                 : nullptr;
    }

    // The camera opened through the viewer's road, its camera ready.
    CameraScreen *openCamera(int cameras) {
        // This destroys the previous backend and its log, so a screen opened on the old one must
        // be closed first.
        m_backend = std::make_unique<FakeCameraBackend>(cameras);
        CameraBackends::setCurrent(m_backend.get());
        QTest::mouseClick(m_open, Qt::LeftButton);
        CameraScreen *camera = screen();
        if (camera != nullptr && cameras > 0) {
            // QTRY_VERIFY returns without a value when it fails, which a function returning a
            // pointer cannot do, so it sits in a lambda. A failure is recorded, but openCamera
            // still goes on to return the screen.
            [&] { QTRY_VERIFY(camera->controller() != nullptr); }();
        }
        return camera;
    }

    // Leaves the button pressed; the caller sends the release. Comparing with the count from
    // before the press lets it work after earlier recordings too.
    void holdShutter(CameraScreen *camera) {
        const int before = m_backend->log.starts;
        QTest::mousePress(camera->shutter(), Qt::LeftButton);
        // Held until the long press has asked for a recording, however slow the machine.
        QTRY_VERIFY_WITH_TIMEOUT(m_backend->log.starts > before, 10000);
    }

    // Saves a picture of the window in the working directory. A failed check here leaves only this
    // helper, and the calling test runs on with the failure recorded.
    void shoot(const QString &name) {
        QVERIFY(widgetwaits::drawn(m_window.get()));
        QVERIFY(m_window->grab().save(name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase() {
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
            auto *layout = new QVBoxLayout(page);
            m_open = new QPushButton(QStringLiteral("Camera"), page);
            layout->addWidget(m_open);
            // The road every test but the file picker's takes: the click opens the camera, and the
            // callback notes each answer, an empty one included.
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
        // The tick is static and shared by all screens, so it goes back to a real second after a
        // test that shortened it.
        CameraScreen::tickMs = 1000;
    }

    void cleanup() {
        // The order matters: the screen closes first, queued work then runs while the backend is
        // still installed, and only then is the backend withdrawn. Controllers write to its log as
        // they go.
        m_nav->popUntil([](const QString &name) { return name == QLatin1String("/"); });
        widgetwaits::runQueued();
        CameraBackends::setCurrent(nullptr);
    }

    void aTapTakesAPhoto() {
        CameraScreen *camera = openCamera(1);
        shoot(QStringLiteral("camera"));
        QTest::mouseClick(camera->shutter(), Qt::LeftButton);
        QTRY_COMPARE(m_results, 1);
        QVERIFY(m_result && m_result->isImage() && QFileInfo::exists(*m_result->file));
        QCOMPARE(m_backend->log.released, 1);  // closing releases the camera
    }

    void holdingRecordsUntilTheLimit() {
        // Each counted second now lasts one millisecond, so the recording limit is reached within
        // the ten-second wait below.
        CameraScreen::tickMs = 1;
        CameraScreen *camera = openCamera(1);
        holdShutter(camera);
        QTRY_VERIFY(camera->isRecording());
        // A tap while recording takes nothing.
        QTest::mouseClick(camera->shutter(), Qt::LeftButton);
        QCOMPARE(m_backend->log.pictures, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_results, 1, 10000);
        QVERIFY(m_result && m_result->kind == MediaKind::video);
        QCOMPARE(m_backend->log.stops, 1);
        // Sent to the window, because the screen has already given its result and its shutter may
        // no longer exist.
        QTest::mouseRelease(m_window.get(), Qt::LeftButton);
        QTest::qWait(20);  // the late release is to stop nothing more: a bounded look
        QCOMPARE(m_backend->log.stops, 1);
        QCOMPARE(m_results, 1);
    }

    void theTimerAndItsLabel() {
        CameraScreen *camera = openCamera(1);
        holdShutter(camera);
        QTRY_VERIFY(camera->isRecording());
        // Read right after the start, within the first tick of 1000 ms, so the clock still stands
        // at zero.
        QCOMPARE(camera->recordingTime(), QStringLiteral("00:00"));
        QCOMPARE(camera->findChild<QLabel *>(QStringLiteral("cameraRecordTime"))->text(),
                 QStringLiteral("00:00"));
        QCOMPARE(camera->findChild<QLabel *>(QStringLiteral("cameraHint"))->text(),
                 QStringLiteral("Release to stop"));
        // The first tick is due after 1000 ms; 2500 ms leaves room for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(camera->recordSeconds(), 1, 2500);
        QCOMPARE(camera->findChild<QLabel *>(QStringLiteral("cameraRecordTime"))->text(),
                 QStringLiteral("00:01"));
        shoot(QStringLiteral("camera_recording"));
        QTest::mouseRelease(camera->shutter(), Qt::LeftButton);
        QTRY_COMPARE(m_results, 1);
        QVERIFY(m_result && m_result->kind == MediaKind::video);
    }

    // The rows sit around the change of minute: 59 stays in seconds, 60 becomes 01:00, and 299 is
    // 4 minutes and 59 seconds.
    void timeText_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59") << 59 << "00:59";
        QTest::newRow("60") << 60 << "01:00";
        QTest::newRow("299") << 299 << "04:59";
    }
    void timeText() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(CameraScreen::formatRecordTime(seconds), text);
    }

    void aReleaseBeforeTheStartStopsOnceConfirmed() {
        CameraScreen *camera = openCamera(1);
        // Set after opening, since openCamera makes a new backend with a new log.
        m_backend->log.holdStart = true;
        holdShutter(camera);
        QCOMPARE(m_backend->log.starts, 1);
        // The release falls between the request and its confirmation: a start is counted, but
        // nothing is being recorded yet. The screen has to remember the release and stop once the
        // start is confirmed.
        QTest::mouseRelease(camera->shutter(), Qt::LeftButton);
        QVERIFY(!camera->isRecording());
        QVERIFY(m_backend->log.confirmStart);
        // Runs the held confirmation directly, as the recorder would on starting. Exactly one stop
        // is expected to follow, with a video as the result.
        m_backend->log.confirmStart();
        QTRY_COMPARE(m_results, 1);
        QCOMPARE(m_backend->log.stops, 1);
        QVERIFY(m_result && m_result->kind == MediaKind::video);
    }

    void recordingUnavailableSaysWhy() {
        CameraScreen *camera = openCamera(1);
        // The fake refuses with this text, and the screen is expected to put "Recording failed: "
        // before it. The screen gives no result, so m_results stays 0.
        m_backend->log.recordingUnavailable = QStringLiteral("no video encoder is installed");
        holdShutter(camera);
        QTest::mouseRelease(camera->shutter(), Qt::LeftButton);
        QTRY_COMPARE(NoticeHost::forWindow(m_window.get())->currentSnackBarText(),
                     QStringLiteral("Recording failed: no video encoder is installed"));
        QVERIFY(!camera->isRecording());
        QCOMPARE(m_results, 0);
    }

    void switching() {
        CameraScreen *one = openCamera(1);
        QTest::mouseClick(one->findChild<QWidget *>(QStringLiteral("cameraSwitch")),
                          Qt::LeftButton);
        // With a single camera the switch has nowhere to go, so no second opening is logged.
        QCOMPARE(m_backend->log.opened, QStringList{"cam0"});
        // Called by hand because the next openCamera replaces the backend the first screen still
        // uses. QtTest calls it again after the test.
        cleanup();
        CameraScreen *two = openCamera(2);
        QWidget *flip = two->findChild<QWidget *>(QStringLiteral("cameraSwitch"));
        QTest::mouseClick(flip, Qt::LeftButton);
        QTRY_VERIFY(two->controller() != nullptr);
        QVERIFY(!two->isBackCamera());
        QTest::mouseClick(flip, Qt::LeftButton);
        QTRY_VERIFY(two->controller() != nullptr);
        // Switching goes round: back, front, back again. Three were opened but only two released,
        // as the last is still in use. The extra parentheses keep the macro from splitting the
        // list at its commas.
        QCOMPARE(m_backend->log.opened, (QStringList{"cam0", "cam1", "cam0"}));
        QCOMPARE(m_backend->log.released, 2);
    }

    void zoomByCtrlWheel() {
        CameraScreen *camera = openCamera(1);
        // Sends the event straight to the screen with Ctrl held, so the real pointer position
        // plays no part. A delta of 120 is one notch of a usual wheel.
        auto wheel = [camera](int delta) {
            const QPointF at(camera->width() / 2.0, camera->height() / 3.0);
            QWheelEvent event(at, camera->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(camera, &event);
        };
        wheel(5);  // a change under 0.01 is ignored
        QVERIFY(!camera->showZoomBadge());
        QVERIFY(m_backend->log.zooms.isEmpty());
        QElapsedTimer sinceLastTurn;
        // Forty notches are more than enough to go from 1.0 to the fake's maximum of 4.0, so the
        // later ones test that the zoom stays there. The timer restarts before each notch and so
        // ends up measuring from the last.
        for (int i = 0; i < 40; ++i) {
            sinceLastTurn.start();
            wheel(120);
        }
        QCOMPARE(camera->currentZoom(), 4.0);  // stops at the camera's maximum
        QCOMPARE(m_backend->log.zooms.last(), 4.0);
        QVERIFY(camera->showZoomBadge());
        shoot(QStringLiteral("camera_zoom"));
        // The badge goes by itself two seconds after the last turn, not before.
        QTRY_VERIFY_WITH_TIMEOUT(!camera->showZoomBadge(), 10000);
        // 1800 instead of 2000 allows for a timer that fires slightly early, yet still catches a
        // badge whose time ran from an earlier notch.
        QVERIFY(sinceLastTurn.elapsed() >= 1800);
    }

    void lifecycle() {
        CameraScreen *camera = openCamera(1);
        // The signal is emitted directly, so the screen sees each state without the window really
        // being hidden.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(camera->controller() != nullptr);  // another window took the focus
        QCOMPARE(m_backend->log.released, 0);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
        // Checked without waiting: the camera must be given up during the signal itself. Getting
        // it back is waited for, since a new controller becomes ready on a later turn.
        QVERIFY(camera->controller() == nullptr);
        QCOMPARE(m_backend->log.released, 1);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_VERIFY(camera->controller() != nullptr);
        QCOMPARE(m_backend->log.opened.size(), 2);
    }

    void noCameraSaysSo() {
        // With no cameras openCamera does not wait for a controller, as none will come.
        CameraScreen *camera = openCamera(0);
        QVERIFY(camera != nullptr);
        QTRY_VERIFY(camera->findChild<QLabel *>(QStringLiteral("cameraNoneText"))->isVisible());
        auto *spinner = camera->findChild<Loading *>(QStringLiteral("cameraSpinner"));
        QVERIFY(!spinner->isVisible());
        QVERIFY(!camera->shutter()->isVisible());
        // White over the dark preview, also where the primary colour is black.
        const QString primary = appPrimaryColor;
        appPrimaryColor = QStringLiteral("#000000");
        QCOMPARE(spinner->color(), QColor(Qt::white));
        appPrimaryColor = primary;
        QVERIFY(m_backend->log.opened.isEmpty());
        QTest::mouseClick(camera->findChild<QWidget *>(QStringLiteral("cameraBack")),
                          Qt::LeftButton);
        // Going back still answers once, with an empty item: the count shows that the callback
        // ran.
        QTRY_COMPARE(m_results, 1);
        QVERIFY(!m_result);
    }

    // Enters the camera from the picker instead of the base page's button, so it installs the
    // backend itself and the answer arrives in picked, not in m_result.
    void theFilePickersCameraTile() {
        m_backend = std::make_unique<FakeCameraBackend>(1);
        CameraBackends::setCurrent(m_backend.get());
        std::optional<QString> picked;
        auto *sheet = new FilePickerBottomSheet(
            false, [&picked](const std::optional<QString> &path) { picked = path; });
        // The sheet is made beforehand so the test can reach its tiles; the page builder only
        // gives it the parent that will own it.
        m_nav->pushPage(QStringLiteral("sheet"), [sheet](QWidget *parent) {
            sheet->setParent(parent);
            return sheet;
        });
        QTest::mouseClick(sheet->findChild<QWidget *>(QStringLiteral("PickerAction_camera_alt")),
                          Qt::LeftButton);
        CameraScreen *camera = nullptr;
        // Assigns inside the check, so each retry looks again until the camera is the top route.
        // The parentheses make it one expression that is then compared.
        QTRY_VERIFY((camera = screen()) != nullptr);
        // isHidden is true only for a widget hidden on its own account, so a parent not yet shown
        // cannot make this pass.
        QVERIFY(camera->findChild<QWidget *>(QStringLiteral("cameraGallery"))->isHidden());
        QTRY_VERIFY(camera->controller() != nullptr);
        QTest::mouseClick(camera->shutter(), Qt::LeftButton);
        QTRY_VERIFY(picked.has_value());
        QImageReader reader(*picked);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // The size is unchanged from the fake's photo, so the picker re-encodes without scaling.
        QCOMPARE(reader.size(), QSize(800, 600));
        // Re-encoded at the picker's quality 25: far smaller than the camera's own file.
        QVERIFY(QFileInfo(*picked).size() < 20000);
    }
};

// Makes the QApplication and runs the private slots as tests. The moc file is included below
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(CameraScreenTest)
#include "test_camera_screen.moc"
