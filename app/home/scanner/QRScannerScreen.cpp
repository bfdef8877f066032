/*
 * Stacks a camera preview under a layer of controls and turns the first decoded text into the
 * page's result. Camera detections and codes read from a picture both end in _onDetect, which sets
 * m_done and calls close(). close() stops the scanner and the sweep animation before it removes
 * the page's route, which carries the result to the opener.
 */
#include "home/scanner/QRScannerScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "home/scanner/CameraCodeScanner.h"
#include "home/scanner/ScannerChrome.h"
#include "home/scanner/ScannerFrame.h"
#include "home/scanner/ScannerOverlay.h"
#include "home/scanner/ScannerPictures.h"
#include "ui/Navigator.h"

namespace {
constexpr int kQrWindow = 260;
}  // namespace

QRScannerScreen::QRScannerScreen(QWidget *parent)
    : QWidget(parent),
      m_scanner(new CameraCodeScanner(CameraCodeScanner::Detection::noDuplicates, this)),
      m_overlay(new ScannerOverlay(QSize(kQrWindow, kQrWindow), this)),
      m_controls(new QWidget(this)),
      m_chrome(std::make_unique<ScannerChrome>(this, m_controls,
                                               QStringLiteral("Scanning QR from image..."))) {
    setObjectName(QStringLiteral("QRScannerScreen"));

    auto *column = new QVBoxLayout(m_controls);
    column->setContentsMargins(12, 12, 12, 60);
    column->addLayout(m_chrome->topRow());
    column->addStretch(1);
    column->addWidget(
        ScannerChrome::whiteText(QStringLiteral("Scan to Grow or connect"), 15, 600, m_controls));
    column->addSpacing(14);
    column->addLayout(m_chrome->galleryRow());

    // Comes last because it connects to the finished chrome, overlay and controls and then starts
    // the camera.
    ScannerFrame::wire(this, *m_chrome, m_scanner, m_overlay, m_controls, m_torchOn,
                       {[this] { close(QVariant()); }, [this] { _pickFromGallery(); },
                        [this](const BarcodeCapture &capture) { _onDetect(capture); }});
}

// Defined here because the header only forward-declares ScannerChrome, and the unique_ptr needs
// the full type to delete it.
QRScannerScreen::~QRScannerScreen() = default;

NavRoute *QRScannerScreen::push(QWidget *context, Completion<QVariant> done) {
    Navigator *navigator = Navigator::rootOf(context);
    if (navigator == nullptr) {
        return nullptr;
    }
    return navigator->pushPage(
        QStringLiteral("QRScannerScreen"),
        [](QWidget *parent) { return new QRScannerScreen(parent); }, std::move(done));
}

void QRScannerScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The layers overlap and sit in no layout, so each resize has to set their geometry by hand.
    ScannerFrame::fit(this, m_overlay, m_controls, *m_chrome);
}

void QRScannerScreen::setPicking(bool picking) {
    m_picking = picking;
    m_chrome->showPicking(picking);
}

void QRScannerScreen::_onDetect(const BarcodeCapture &capture) {
    // m_done lets only one result through: a second code arriving after the first must not close
    // the page again.
    if (m_done || capture.barcodes.isEmpty()) {
        return;
    }
    const DetectedCode &first = capture.barcodes.first();
    // A first code without text leaves m_done false, so a later capture can still give the result.
    if (!first.rawValue) {
        return;
    }
    m_done = true;
    close(QVariant(*first.rawValue));
}

void QRScannerScreen::_pickFromGallery() {
    if (m_picking) {
        return;
    }
    setPicking(true);
    const QPointer<QRScannerScreen> self(this);
    ScannerPictures::readCodes(
        this, m_scanner, QStringLiteral("No QR code found in image"),
        [self](const BarcodeCapture &capture) { self->_onDetect(capture); },
        [self] {
            if (self) {
                self->setPicking(false);
            }
        });
}

void QRScannerScreen::close(const QVariant &result) {
    m_scanner->stop();
    m_overlay->animation()->stop();
    // The result can only be delivered through a route. A page shown without one is just hidden,
    // and the result is dropped.
    if (NavRoute *route = NavRoute::of(this)) {
        if (Navigator *navigator = route->navigator()) {
            navigator->removeRoute(route, result);
            return;
        }
    }
    hide();
}
