/*
 * Reads a UPI QR code from the camera or a saved picture and hands its text back as the route's
 * result. Both sources end in the same detection handler, which accepts one text and closes the
 * page. Closing stops the scanner and the overlay's animation before the route is removed.
 */
#include "dues/screens/UpiQrScannerPage.h"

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
constexpr int kUpiScanWindow = 260;
}  // namespace

// Members are initialised in the order the class declares them: the controls must come before the
// chrome, which is built on them.
UpiQrScannerPage::UpiQrScannerPage(QWidget *parent)
    : QWidget(parent),
      m_scanner(new CameraCodeScanner(CameraCodeScanner::Detection::noDuplicates, this)),
      m_overlay(new ScannerOverlay(QSize(kUpiScanWindow, kUpiScanWindow), this)),
      m_controls(new QWidget(this)),
      m_chrome(std::make_unique<ScannerChrome>(this, m_controls,
                                               QStringLiteral("Scanning QR from image..."))) {
    setObjectName(QStringLiteral("UpiQrScannerPage"));
    m_scanner->setFormats({QStringLiteral("QRCode")});

    auto *column = new QVBoxLayout(m_controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header: the cross, "Scan UPI QR" in place of the brand row, the torch.
    auto *header = new QWidget(m_controls);
    header->setObjectName(QStringLiteral("upiScanHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#upiScanHeader { background: black; }"));
    QHBoxLayout *top = m_chrome->topRow();
    top->setContentsMargins(12, 10, 12, 10);
    // The first widget that is neither the cross nor the torch gives its place to the title;
    // spacers have no widget and are passed over. The loop must stop there: inserting at i moves
    // the hidden widget to i + 1, where it would match again.
    for (int i = 0; i < top->count(); ++i) {
        QWidget *item = top->itemAt(i)->widget();
        if (item != nullptr && item != m_chrome->closeButton() && item != m_chrome->torchButton()) {
            item->hide();
            QLabel *title =
                ScannerChrome::whiteText(QStringLiteral("Scan UPI QR"), 17, 700, header);
            title->setObjectName(QStringLiteral("upiScanTitle"));
            top->insertWidget(i, title);
            break;
        }
    }
    // Setting the row as the header's layout also makes its widgets children of the header.
    header->setLayout(top);
    column->addWidget(header);
    column->addStretch(1);
    auto *galleryBox = new QVBoxLayout();
    galleryBox->setContentsMargins(12, 0, 12, 14);
    galleryBox->addLayout(m_chrome->galleryRow());
    column->addLayout(galleryBox);
    auto *banner = ScannerChrome::whiteText(QStringLiteral("Point camera at UPI QR code"), 15, 600,
                                            m_controls);
    banner->setObjectName(QStringLiteral("upiScanBanner"));
    banner->setStyleSheet(
        QStringLiteral("color: white; background: rgba(0,0,0,150); padding: 16px;"));
    column->addWidget(banner);

    // Leaving without a code closes with an invalid QVariant, which tells the caller that nothing
    // was read.
    ScannerFrame::wire(this, *m_chrome, m_scanner, m_overlay, m_controls, m_torchOn,
                       {[this] { close(QVariant()); }, [this] { _pickFromGallery(); },
                        [this](const BarcodeCapture &capture) { _onDetect(capture); }});
}

// Defined here, where ScannerChrome is a complete type, as the unique_ptr must be able to delete
// it.
UpiQrScannerPage::~UpiQrScannerPage() = default;

// Returns null without a root navigator; done is then not passed on.
NavRoute *UpiQrScannerPage::push(QWidget *context, Completion<QVariant> done) {
    Navigator *navigator = Navigator::rootOf(context);
    if (navigator == nullptr) {
        return nullptr;
    }
    return navigator->pushPage(
        QStringLiteral("UpiQrScannerPage"),
        [](QWidget *parent) { return new UpiQrScannerPage(parent); }, std::move(done));
}

// The page itself has no layout, so the overlay and controls are fitted again at each resize.
void UpiQrScannerPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    ScannerFrame::fit(this, m_overlay, m_controls, *m_chrome);
}

void UpiQrScannerPage::_onDetect(const BarcodeCapture &capture) {
    if (m_done || capture.barcodes.isEmpty()) {
        return;
    }
    // Only the capture's first code counts. An empty one leaves m_done unset, so a later capture
    // can still close the page.
    const std::optional<QString> &text = capture.barcodes.first().rawValue;
    if (!text || text->isEmpty()) {
        return;
    }
    // Set before closing, so a further capture from either source returns at the top and the
    // result is given once.
    m_done = true;
    close(QVariant(*text));
}

void UpiQrScannerPage::_pickFromGallery() {
    if (m_picking) {
        return;
    }
    m_picking = true;
    m_chrome->showPicking(true);
    // The page may be gone before the picture has been read; both callbacks check this pointer
    // before touching it.
    const QPointer<UpiQrScannerPage> self(this);
    ScannerPictures::readCodes(
        this, m_scanner, QStringLiteral("No QR code found in image"),
        [self](const BarcodeCapture &capture) {
            if (self) {
                self->_onDetect(capture);
            }
        },
        [self] {
            if (self) {
                // Lets the gallery be opened again; until then further presses return early.
                self->m_picking = false;
                self->m_chrome->showPicking(false);
            }
        });
}

void UpiQrScannerPage::close(const QVariant &result) {
    m_scanner->stop();
    m_overlay->animation()->stop();
    if (NavRoute *route = NavRoute::of(this)) {
        if (Navigator *navigator = route->navigator()) {
            navigator->removeRoute(route, result);
            return;
        }
    }
    // Reached only without a route or its navigator: the page just hides and the result goes to
    // nobody.
    hide();
}
