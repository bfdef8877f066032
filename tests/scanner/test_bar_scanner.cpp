/*
 * Feeds barcode captures and gallery pictures to the scanner screen and checks what it accepts,
 * what reaches the test server over the socket and what the screen displays. A capture goes into
 * _onDetect, the screen sends the code and waits for an acknowledgement, and the tests wait for
 * that to settle before they read the state, the counters or the server's own list. Time comes
 * from a clock the tests move by hand, so the waiting rules are checked without real delays. The
 * server's mode, the clock, the picker and the acknowledgement time-out outlive a single screen,
 * so init and cleanup put them back or the tests do so themselves.
 */
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QUuid>

#include <chrono>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "home/scanner/BARScannerScreen.h"
#include "home/scanner/CameraCodeScanner.h"
#include "home/scanner/ScannerOverlay.h"
#include "home/scanner/ScannerPictures.h"
#include "shared/ServerCall.h"
#include "shared/WidgetWaits.h"
#include "ui/NoticeHost.h"

using nlohmann::ordered_json;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

QString origin() {
    return qEnvironmentVariable("TANDIRO_TEST_SERVER");
}

QString fixture(const char *name) {
    return qEnvironmentVariable("TANDIRO_FIXTURES") + QStringLiteral("/scanner/") +
           QLatin1String(name);
}

// The corners form a square of 8 x 8 around the centre, clockwise from the top left.
DetectedCode codeAt(const QString &text, QPointF centre) {
    const QPointF d(4, 4);
    return {text,
            {centre - d, centre + QPointF(4, -4), centre + d, centre + QPointF(-4, 4)},
            QStringLiteral("EAN-13")};
}

// Has no corners, so the position of the code cannot keep it from being taken.
BarcodeCapture captureOf(const QString &text) {
    return {{{text, {}, QStringLiteral("EAN-13")}}, QSize(640, 480)};
}

}  // namespace

// The phone side of remote scanning against the test server's realtime side: which codes
// are taken and when, what is sent, and what the screen shows of each delivery.
class BarScannerTest : public QObject {
    Q_OBJECT

    QString m_token;
    // The time the screen sees; it stands still until a test moves it.
    microseconds m_now{0};
    std::unique_ptr<QWidget> m_window;
    // The window owns the screen and deletes it in cleanup, after which this pointer reads null.
    QPointer<BARScannerScreen> m_screen;

    // The mode is stored under the run's token and decides how the server answers the scans that
    // follow. It stays in force until it is set again.
    void setMode(const char *mode) {
        QVERIFY(!callTestServer(origin(), "POST", QStringLiteral("api/test/scanner/mode"),
                                {{"token", m_token.toStdString()}, {"mode", mode}})
                     .is_null());
    }
    // The list grows over the whole run, so a test that counts must take the size beforehand.
    ordered_json scans() {
        return callTestServer(origin(), "GET",
                              QStringLiteral("api/test/scanner/seen?token=") + m_token)["scans"];
    }
    void at(int ms) { m_now = microseconds(ms * 1000LL); }
    // True once the screen is no longer sending, whether the send succeeded or failed, so callers
    // check the state afterwards. If the screen is gone the condition cannot become true and the
    // wait ends in false.
    bool settled() {
        QPointer<BARScannerScreen> screen = m_screen;
        return QTest::qWaitFor(
            [screen] {
                return screen && screen->sendState() != BARScannerScreen::_SendState::sending;
            },
            5000);
    }

private Q_SLOTS:
    void initTestCase() {
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data"));
        // A new token for each run keeps the scans and the mode of one run apart from those of
        // another on the same server.
        m_token = QStringLiteral("scanner-") + QUuid::createUuid().toString(QUuid::Id128);
        // Set before the socket is first asked for here, so that the connection can carry the
        // token.
        socketAuthToken = m_token;
        SocketIoClient *socket = SocketManager::instance().socket();
        QVERIFY(QTest::qWaitFor([socket] { return socket->connected(); }, 5000));
        BARScannerScreen::setClock([this] { return m_now; });
    }

    void init() {
        // An earlier case may have left the server refusing and the acknowledgement time-out
        // short, so both are set again before the new screen exists.
        setMode("ok");
        BARScannerScreen::setAckTimeoutMs(8000);
        m_now = microseconds(1'000'000'000'000LL);
        m_window = std::make_unique<QWidget>();
        m_window->resize(420, 800);
        // These three values come back unchanged beside the barcode in what the server receives.
        m_screen = new BARScannerScreen(
            {{"socket_id", "desk-1"}, {"request_id", "req-7"}, {"user_id", 42}}, m_window.get());
        m_screen->resize(420, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Looking for a camera can hold the event loop past the test server's short ping
        // time-out, and the connection then comes back by itself: every case starts
        // connected.
        SocketIoClient *socket = SocketManager::instance().socket();
        QVERIFY(QTest::qWaitFor([socket] { return socket->connected(); }, 15000));
    }
    void cleanup() {
        // The picker is not tied to one screen, so it would otherwise still be in place for the
        // next case.
        ScannerPictures::setPicker({});
        m_window.reset();
    }

    void insideTheWindow_data() {
        QTest::addColumn<QPointF>("centre");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<bool>("inside");
        // A 640 x 480 picture covers 420 x 800 at scale 800/480: x = cx * 5/3 - 323.3.
        QTest::newRow("middle") << QPointF(320, 240) << QSize(640, 480) << true;
        // x = 200 x 5/3 - 323.3 = 10, left of the window's edge at 60; the middle row gives 210,
        // which lies inside.
        QTest::newRow("left of the window") << QPointF(200, 240) << QSize(640, 480) << false;
        // The height fits exactly, so y has no offset: 300 x 5/3 = 500, below the window's bottom
        // at 485, while 240 gives 400.
        QTest::newRow("below the window") << QPointF(320, 300) << QSize(640, 480) << false;
        // Without a size the point cannot be scaled to the screen and the code counts as inside,
        // although (5, 5) taken as it stands would be outside.
        QTest::newRow("no picture size") << QPointF(5, 5) << QSize(0, 0) << true;
    }
    void insideTheWindow() {
        QFETCH(QPointF, centre);
        QFETCH(QSize, picture);
        QFETCH(bool, inside);
        const QSizeF layout(420, 800);
        const QRectF window(60, 315, 300, 170);
        BarcodeCapture capture{{codeAt(QStringLiteral("1"), centre)}, picture};
        QCOMPARE(
            BARScannerScreen::_isInsideWindow(capture.barcodes.first(), capture, window, layout),
            inside);
        // Without corners a code counts as inside.
        QVERIFY(BARScannerScreen::_isInsideWindow(DetectedCode{QStringLiteral("1"), {}, {}},
                                                  capture, window, layout));
    }

    // Two rules apply: a short cool-down after any taken code, and three seconds before the same
    // code is taken again. At 1600 ms the cool-down from 800 ms is over, yet the first code is
    // refused although another was taken in between, so the second rule remembers more than the
    // last code.
    void codesAreTakenByTheCooldownAndTheThreeSecondRule() {
        const int before = int(scans().size());
        struct Step {
            int ms;
            const char *code;
            bool taken;
        };
        const Step steps[] = {
            {0, "8901234567890", true},     {500, "4006381333931", false},   // cool-down
            {800, "4006381333931", true},   {1000, "8901234567890", false},  // cool-down
            {1600, "8901234567890", false},                                  // sent 1.6 s ago
            {3000, "8901234567890", true},                                   // exactly 3 s: again
        };
        const microseconds start = m_now;
        int taken = 0;
        for (const Step &step : steps) {
            // Each step is counted from the start and not from the step before it.
            m_now = start + microseconds(step.ms * 1000LL);
            const int sentBefore = m_screen->sentCount();
            m_screen->_onDetect(captureOf(QString::fromLatin1(step.code)));
            if (step.taken) {
                ++taken;
                QCOMPARE(m_screen->lastCode().value_or(QString()), QString::fromLatin1(step.code));
                // The counter rises only after the acknowledgement, and waiting here also keeps
                // one send from overlapping the next.
                QVERIFY(settled());
                QCOMPARE(m_screen->sentCount(), sentBefore + 1);
            } else {
                QCOMPARE(m_screen->sentCount(), sentBefore);
            }
        }
        QCOMPARE(m_screen->sentCount(), taken);
        QCOMPARE(m_screen->statusText(), QStringLiteral("Sent"));
        // The three taken steps are those at 0, 800 and 3000 ms.
        QCOMPARE(m_screen->findChild<QLabel *>(QStringLiteral("scannerSentPill"))->text(),
                 QStringLiteral("Sent: 3"));
        const ordered_json seen = scans();
        QCOMPARE(int(seen.size()), before + taken);
        const ordered_json expected = {{"socket_id", "desk-1"},
                                       {"request_id", "req-7"},
                                       {"user_id", 42},
                                       {"barcode", "8901234567890"}};
        // Objects of this JSON type compare their keys in order, so the fields must also arrive in
        // the order listed above.
        QVERIFY2(seen.back() == expected, seen.back().dump().c_str());
    }

    // Without a test clock the rules read a monotonic clock, not the wall clock that the
    // user or the network may set back.
    void theRulesReadAMonotonicClock() {
        BARScannerScreen::setClock({});
        const auto steady = std::chrono::duration_cast<microseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        const microseconds read = BARScannerScreen::now();
        // The test clock goes back in before the checks, so a failed check cannot leave the real
        // clock to the tests that follow.
        BARScannerScreen::setClock([this] { return m_now; });
        // The steady clock was read first, so the screen's reading may not be earlier, and less
        // than a second should lie between the two.
        QVERIFY(read >= steady);
        QVERIFY(read - steady < microseconds(1'000'000));
        QCOMPARE(BARScannerScreen::now(), m_now);
    }

    void aCodeOutsideTheWindowIsNotTaken() {
        const QRectF window = m_screen->overlay()->windowRect();
        const QSizeF layout(m_screen->size());
        // The picture has the size the screen was given, so the scale is 1 and picture points are
        // screen points.
        BarcodeCapture outside{{codeAt(QStringLiteral("111"), QPointF(10, 10))}, QSize(420, 800)};
        m_screen->_onDetect(outside, window, layout);
        QVERIFY(!m_screen->lastCode());
        BarcodeCapture inside{{codeAt(QStringLiteral("222"), window.center())}, QSize(420, 800)};
        // The clock has not moved since the first capture, so this also shows that a code outside
        // the window starts no cool-down.
        m_screen->_onDetect(inside, window, layout);
        QCOMPARE(m_screen->lastCode().value_or(QString()), QStringLiteral("222"));
    }

    void failuresShowTheirMessageAndFreeTheCode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        // Nothing comes back in this mode, so the message appears only when the acknowledgement
        // time-out runs out.
        QTest::newRow("no acknowledgement") << "drop"
                                            << "Server did not respond";
        QTest::newRow("refused") << "refuse"
                                 << "The desktop closed the scan";
        // With no message from the server the screen falls back to a text of its own.
        QTest::newRow("refused without a message") << "refuse_bare"
                                                   << "Send failed";
    }
    void failuresShowTheirMessageAndFreeTheCode() {
        QFETCH(QString, mode);
        QFETCH(QString, message);
        setMode(mode.toLatin1().constData());
        // Long enough for the refusals to arrive, and short enough that the dropped case does not
        // wait the usual eight seconds.
        BARScannerScreen::setAckTimeoutMs(300);
        m_screen->_onDetect(captureOf(QStringLiteral("8901234567890")));
        QVERIFY(settled());
        QCOMPARE(m_screen->sendState(), BARScannerScreen::_SendState::failed);
        QCOMPARE(m_screen->statusText(), message);
        QCOMPARE(m_screen->sentCount(), 0);
        // The failed code is taken again as soon as the cool-down has passed.
        setMode("ok");
        // Past the cool-down but far short of three seconds: had the failed code been remembered
        // as sent, it would be refused here.
        m_now += milliseconds(700);
        m_screen->_onDetect(captureOf(QStringLiteral("8901234567890")));
        QVERIFY(settled());
        QCOMPARE(m_screen->sendState(), BARScannerScreen::_SendState::ok);
        QCOMPARE(m_screen->sentCount(), 1);
    }

    void aDisconnectedSocketFailsAtOnce() {
        SocketIoClient *socket = SocketManager::instance().socket();
        socket->disconnect();
        m_screen->_onDetect(captureOf(QStringLiteral("5901234123457")));
        // Checked without waiting, because the failure must be set before _onDetect returns.
        QCOMPARE(m_screen->sendState(), BARScannerScreen::_SendState::failed);
        QCOMPARE(m_screen->statusText(), QStringLiteral("Socket is not connected"));
        // The connection is shared by all the cases, so it is restored before the next one begins.
        socket->connect();
        QVERIFY(QTest::qWaitFor([socket] { return socket->connected(); }, 5000));
    }

    void aBarcodePictureIsSent() {
        ScannerPictures::setPicker(
            [](QWidget *, ScannerPictures::Chosen chosen) { chosen(fixture("ean13.png")); });
        // The picker answers at once with the picture's path, so no dialog opens; reading and
        // sending the code still takes time, hence the waits below.
        m_screen->_pickFromGallery();
        QPointer<BARScannerScreen> screen = m_screen;
        QVERIFY(QTest::qWaitFor([screen] { return screen->sentCount() == 1; }, 5000));
        QCOMPARE(m_screen->lastCode().value_or(QString()), QStringLiteral("8901234567890"));
        // Waited for separately, since the send may be counted before the picking has ended.
        QVERIFY(QTest::qWaitFor([screen] { return !screen->picking(); }, 5000));
        QCOMPARE(m_screen->findChild<QLabel *>(QStringLiteral("scannerSentPill"))->text(),
                 QStringLiteral("Sent: 1"));

        ScannerPictures::setPicker(
            [](QWidget *, ScannerPictures::Chosen chosen) { chosen(fixture("no_code.png")); });
        // Moves past the cool-down from the first picture, so the notice can only come from the
        // picture having no code.
        m_now += milliseconds(700);
        m_screen->_pickFromGallery();
        QVERIFY(QTest::qWaitFor([screen] { return !screen->picking(); }, 5000));
        QCOMPARE(NoticeHost::forWindow(m_window.get())->currentSnackBarText(),
                 QStringLiteral("No barcode found in image"));
        QCOMPARE(m_screen->sentCount(), 1);

        // Gives the preview something to show in the screenshot, which is saved in a screens
        // folder next to the program's folder.
        m_screen->scanner()->feedFrame(QImage(fixture("no_code.png")).scaled(420, 800));
        QVERIFY(widgetwaits::drawn(m_screen));
        const QString out = QDir(qEnvironmentVariable("TANDIRO_BIN"))
                                .absoluteFilePath(QStringLiteral("../screens"));
        QDir().mkpath(out);
        QVERIFY(m_screen->grab().save(out + QStringLiteral("/bar-scanner.png")));
    }
};

QTEST_MAIN(BarScannerTest)
#include "test_bar_scanner.moc"
