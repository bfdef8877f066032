/*
 * Feeds fixture pictures to the scanner at three depths: straight to the decoder, through the
 * queued frame path, and through a real screen pushed on a navigator. A screen's result comes back
 * through the callback given at the push, which writes to a shared record that the tests wait on
 * and then read. Each test has a fresh navigator, while the picture picker is a hook that outlasts
 * a test, so it is set where a test needs it and emptied afterwards. TANDIRO_FIXTURES and
 * TANDIRO_BIN must name the folders of the pictures and of the programs.
 */
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "core/base/AppPaths.h"
#include "core/theme/AppFonts.h"
#include "home/scanner/CameraCodeScanner.h"
#include "home/scanner/CodeDecoder.h"
#include "home/scanner/FrameDecoder.h"
#include "home/scanner/QRScannerScreen.h"
#include "home/scanner/ScannerOverlay.h"
#include "home/scanner/ScannerPictures.h"
#include "shared/WidgetWaits.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/NoticeHost.h"

namespace {

// The exact text held by device_link_qr.png; the picture and this constant have to change
// together.
const QString kLinkText = QStringLiteral("pellumo://connect?qr=5f1c2e9a-test");

QString fixture(const char *name) {
    return qEnvironmentVariable("TANDIRO_FIXTURES") + QStringLiteral("/scanner/") +
           QLatin1String(name);
}

// A file that is missing or unreadable gives a null image, not an error.
QImage picture(const char *name) {
    QImage image(fixture(name));
    return image;
}

// A picker that hands back what the test chose, and remembers how often it was asked.
struct FakePicker {
    int asked = 0;
    // The callback of the latest request, held back until answer(), so that a test can look at the
    // screen while the pick is still open.
    std::function<void(const QString &)> pending;
    // The hook keeps a pointer to this object, so the picker has to live as long as the screen can
    // still ask it for a picture.
    void install() {
        ScannerPictures::setPicker([this](QWidget *, std::function<void(const QString &)> chosen) {
            ++asked;
            pending = std::move(chosen);
        });
    }
    void answer(const QString &path) {
        // Moved out and emptied before the call, so a callback that asks for another picture can
        // store its request without losing it here. A request must be pending, as calling an empty
        // std::function throws.
        auto chosen = std::move(pending);
        pending = {};
        chosen(path);
    }
};

}  // namespace

// Reading codes: the decoder on fixture pictures, the camera path's newest-frame rule,
// and the scanner screen's detection and picture routes.
class QrScannerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Navigator> m_nav;

    // Filled by the push callback, which holds its own share of it: a late call then writes to the
    // record of its own test and not to the next one's.
    struct Opened {
        QPointer<QRScannerScreen> screen;
        int calls = 0;
        QVariant value;
    };
    std::shared_ptr<Opened> m_opened;

    // The screen is looked up as a child of the navigator right after the push, so it has to exist
    // by the time push() returns.
    void openScanner() {
        m_opened = std::make_shared<Opened>();
        auto opened = m_opened;
        QRScannerScreen::push(m_nav.get(), [opened](const QVariant &value) {
            ++opened->calls;
            opened->value = value;
        });
        m_opened->screen = m_nav->findChild<QRScannerScreen *>();
    }
    // Waits for a call and not for a value, since closing with the cross gives an invalid value
    // that is still an answer.
    bool waitForResult() {
        auto opened = m_opened;
        return QTest::qWaitFor([opened] { return opened->calls > 0; }, 5000);
    }

private Q_SLOTS:
    void initTestCase() {
        AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data"));
        AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") +
                            QStringLiteral("/data/assets/fonts"));
    }

    void init() {
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(420, 760);
        // A plain page lies at the bottom, so that closing the scanner has something to go back
        // to.
        m_nav->pushPage(QStringLiteral("/"), [](QWidget *parent) { return new QLabel(parent); });
        m_nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }
    void cleanup() {
        ScannerPictures::setPicker({});
        m_nav.reset();
    }

    void decodesFixtures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("formats");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::newRow("qr") << "device_link_qr.png" << QStringList() << kLinkText << "QRCode";
        // The thirteenth digit is the check digit: the odd places add up to 28 and the even ones
        // to 34, and 28 + 3 x 34 = 130 is a multiple of ten, so it is 0.
        QTest::newRow("ean-13") << "ean13.png" << QStringList() << "8901234567890"
                                << "EAN-13";
        // The picture that gives an EAN-13 in the row above must give nothing once only QR codes
        // are asked for.
        QTest::newRow("qr only, an ean given")
            << "ean13.png" << QStringList{QStringLiteral("QRCode")} << QString() << QString();
        QTest::newRow("no code") << "no_code.png" << QStringList() << QString() << QString();
    }
    void decodesFixtures() {
        QFETCH(QString, file);
        QFETCH(QStringList, formats);
        QFETCH(QString, text);
        QFETCH(QString, format);
        const QImage image = picture(file.toLatin1().constData());
        QVERIFY(!image.isNull());
        const BarcodeCapture capture = CodeDecoder::decode(image, formats);
        // Checked ahead of the early return below, because a capture carries the picture's size
        // even when it holds no code.
        QCOMPARE(capture.size, image.size());
        if (text.isEmpty()) {
            QVERIFY(capture.barcodes.isEmpty());
            return;
        }
        QCOMPARE(capture.barcodes.size(), 1);
        QCOMPARE(capture.barcodes.first().rawValue.value_or(QString()), text);
        QCOMPARE(capture.barcodes.first().format, format);
        QCOMPARE(capture.barcodes.first().corners.size(), 4);
    }

    void framesWhileBusyKeepOnlyTheNewest() {
        FrameDecoder decoder;
        QList<BarcodeCapture> results;
        connect(&decoder, &FrameDecoder::frameDecoded, this,
                [&results](const BarcodeCapture &capture) { results.append(capture); });
        // Offered in one turn: the first is decoded, the second waits and is replaced by
        // the third, which is decoded next.
        decoder.offer(picture("no_code.png"));
        decoder.offer(picture("ean13.png"));
        decoder.offer(picture("device_link_qr.png"));
        QVERIFY(decoder.busy());
        QVERIFY(QTest::qWaitFor([&results] { return results.size() == 2; }, 5000));
        QTest::qWait(50);  // no third result is to come: a bounded look
        QCOMPARE(results.size(), 2);
        // Three offered and two decoded leaves one dropped: the ean13 picture, overwritten while
        // it waited.
        QCOMPARE(decoder.droppedFrames(), 1);
        // A frame without a code is reported too, with an empty list; that is why two results are
        // awaited above.
        QVERIFY(results.first().barcodes.isEmpty());
        QCOMPARE(results.last().barcodes.first().rawValue.value_or(QString()), kLinkText);
        QVERIFY(!decoder.busy());
    }

    void aCodeIsReportedOnceWithoutDuplicates() {
        CameraCodeScanner scanner;
        int reports = 0;
        connect(&scanner, &CameraCodeScanner::detected, this, [&reports] { ++reports; });
        scanner.feedFrame(picture("device_link_qr.png"));
        // The first report has to be in before the repeats are fed, or they might only replace a
        // waiting frame and prove nothing about duplicates.
        QVERIFY(QTest::qWaitFor([&reports] { return reports == 1; }, 5000));
        scanner.feedFrame(picture("device_link_qr.png"));
        scanner.feedFrame(picture("device_link_qr.png"));
        QTest::qWait(400);  // the same code is not to be told again: a bounded look
        QCOMPARE(reports, 1);
        scanner.feedFrame(picture("ean13.png"));
        QVERIFY(QTest::qWaitFor([&reports] { return reports == 2; }, 5000));
    }

    void aFrameWithACodeClosesWithItsTextOnce() {
        openScanner();
        QVERIFY(m_opened->screen);
        // No camera on the test machine: the torch is hidden, the screen still reads frames.
        QVERIFY(!m_opened->screen->findChild<QToolButton *>(QStringLiteral("scannerTorch"))
                     ->isVisible());
        m_opened->screen->scanner()->feedFrame(picture("device_link_qr.png"));
        QVERIFY(waitForResult());
        QCOMPARE(m_opened->value.toString(), kLinkText);
        // Later captures change nothing.
        BarcodeCapture second;
        second.barcodes.append({QStringLiteral("other"), {}, QStringLiteral("QRCode")});
        // The closed screen may already be deleted, as waitForResult() runs the event loop; the
        // pointer is then null and there is nothing left to feed.
        if (m_opened->screen) {
            m_opened->screen->_onDetect(second);
        }
        QTest::qWait(50);  // nothing more is to open: a bounded look
        QCOMPARE(m_opened->calls, 1);
    }

    // Only the first barcode of a capture counts: it has no text here, so the text of the second
    // is not taken in its place.
    void aCodeWithoutTextIsIgnored() {
        openScanner();
        BarcodeCapture capture;
        capture.barcodes.append({std::nullopt, {}, QStringLiteral("QRCode")});
        capture.barcodes.append({QStringLiteral("second"), {}, QStringLiteral("QRCode")});
        m_opened->screen->_onDetect(capture);
        QTest::qWait(50);  // nothing is to open: a bounded look
        QCOMPARE(m_opened->calls, 0);
        QVERIFY(!m_opened->screen->done());
    }

    void theCrossClosesWithNothing() {
        openScanner();
        QTest::mouseClick(
            m_opened->screen->findChild<QToolButton *>(QStringLiteral("scannerClose")),
            Qt::LeftButton);
        QVERIFY(waitForResult());
        // Closing by hand still calls back, with an invalid QVariant, which lets the caller tell
        // it from a code.
        QVERIFY(!m_opened->value.isValid());
    }

    void aPictureWithACodeClosesWithIt() {
        FakePicker picker;
        picker.install();
        openScanner();
        auto *gallery =
            m_opened->screen->findChild<QPushButton *>(QStringLiteral("scannerGallery"));
        // The fake picker does not answer yet, so the busy state can be checked at leisure: one
        // request, the button off and the text changed.
        QTest::mouseClick(gallery, Qt::LeftButton);
        QCOMPARE(picker.asked, 1);
        QVERIFY(m_opened->screen->picking());
        QVERIFY(!gallery->isEnabled());
        QCOMPARE(
            m_opened->screen->findChild<QLabel *>(QStringLiteral("scannerGalleryText"))->text(),
            QStringLiteral("Scanning image..."));
        // Asked again while a picture is being chosen: nothing.
        m_opened->screen->_pickFromGallery();
        QCOMPARE(picker.asked, 1);
        picker.answer(fixture("device_link_qr.png"));
        QVERIFY(waitForResult());
        QCOMPARE(m_opened->value.toString(), kLinkText);
    }

    void aPictureWithoutACodeSaysSoAndStaysOpen() {
        FakePicker picker;
        picker.install();
        openScanner();
        QRScannerScreen *screen = m_opened->screen;
        screen->_pickFromGallery();
        picker.answer(fixture("no_code.png"));
        // The picture is read after the path is handed over, so the end of the picking is awaited
        // before the notice is compared.
        QVERIFY(QTest::qWaitFor([screen] { return !screen->picking(); }, 5000));
        QCOMPARE(NoticeHost::forWindow(m_nav->window())->currentSnackBarText(),
                 QStringLiteral("No QR code found in image"));
        QCOMPARE(m_opened->calls, 0);
        // Choosing nothing, or a file that is no picture, only ends the picking.
        screen->_pickFromGallery();
        picker.answer(QString());
        // Checked without a wait: an empty path ends the picking within answer() itself, while the
        // missing file below is given time.
        QVERIFY(!screen->picking());
        screen->_pickFromGallery();
        picker.answer(fixture("missing.png"));
        QVERIFY(QTest::qWaitFor([screen] { return !screen->picking(); }, 5000));
        QCOMPARE(m_opened->calls, 0);
        // All three picks reached the picker, so neither a picture without a code nor an empty
        // choice blocks the next one.
        QCOMPARE(picker.asked, 3);
    }

    void rendersTheScreen() {
        openScanner();
        QRScannerScreen *screen = m_opened->screen;
        // A frame without a code, as the preview behind the window.
        screen->scanner()->feedFrame(picture("no_code.png").scaled(420, 760));
        const QRectF window = screen->overlay()->windowRect();
        QCOMPARE(window.size(), QSizeF(260, 260));
        // Made a QRectF before its centre is taken, because QRect::center() works in whole pixels:
        // a 420 x 760 rectangle gives 209, 379 there but 210, 380 here.
        QCOMPARE(window.center(), QRectF(screen->overlay()->rect()).center());
        QVERIFY(widgetwaits::drawn(screen));
        const QString out = QDir(qEnvironmentVariable("TANDIRO_BIN"))
                                .absoluteFilePath(QStringLiteral("../screens"));
        QDir().mkpath(out);
        QVERIFY(screen->grab().save(out + QStringLiteral("/qr-scanner.png")));
        FakePicker picker;
        picker.install();
        screen->_pickFromGallery();
        QTRY_VERIFY_WITH_TIMEOUT(screen->picking(), 5000);
        QVERIFY(widgetwaits::drawn(screen));
        QVERIFY(screen->grab().save(out + QStringLiteral("/qr-scanner-picking.png")));
        // Ends the open pick, so that the screen is not left waiting when the test returns.
        picker.answer(QString());
    }
};

QTEST_MAIN(QrScannerTest)
#include "test_qr_scanner.moc"
