#include "home/scanner/QRScannerScreen.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/theme/AppFonts.h"
#include "core/theme/MaterialIcons.h"
#include "home/scanner/CameraCodeScanner.h"
#include "home/scanner/ScannerOverlay.h"
#include "ui/Navigator.h"
#include "ui/PellumoMark.h"
#include "ui/Util.h"

namespace {

constexpr int kScanWindow = 260;

QRScannerScreen::PicturePicker &picturePicker() {
    static QRScannerScreen::PicturePicker picker;
    return picker;
}

void pickWithDialog(QWidget *parent, std::function<void(const QString &)> chosen) {
    auto *dialog =
        new QFileDialog(parent, QStringLiteral("Choose a picture"), QString(),
                        QStringLiteral("Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen, answered](const QString &path) {
                         *answered = true;
                         chosen(path);
                     });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [chosen, answered](int) {
        if (!*answered) {
            *answered = true;
            chosen(QString());
        }
    });
    dialog->open();
}

QLabel *whiteText(const QString &text, int size, int weight, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(AppFonts::font(QStringLiteral("Manrope"), size, weight));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLabel *iconLabel(const QString &name, int size, QWidget *parent) {
    auto *label = new QLabel(QString(MaterialIcons::codepoint(name)), parent);
    label->setFont(MaterialIcons::font(size));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

}  // namespace

QRScannerScreen::QRScannerScreen(QWidget *parent)
    : QWidget(parent),
      m_scanner(new CameraCodeScanner(CameraCodeScanner::Detection::noDuplicates, this)),
      m_overlay(new ScannerOverlay(QSize(kScanWindow, kScanWindow), this)),
      m_controls(new QWidget(this)),
      m_pickingVeil(new QWidget(this)) {
    setObjectName(QStringLiteral("QRScannerScreen"));

    auto *column = new QVBoxLayout(m_controls);
    column->setContentsMargins(12, 12, 12, 60);

    auto *top = new QHBoxLayout();
    auto *closeButton = new QToolButton(m_controls);
    closeButton->setObjectName(QStringLiteral("scannerClose"));
    closeButton->setFont(MaterialIcons::font(26));
    closeButton->setText(QString(MaterialIcons::codepoint(QStringLiteral("close"))));
    closeButton->setAutoRaise(true);
    closeButton->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    connect(closeButton, &QToolButton::clicked, this, [this] { close(QVariant()); });
    top->addWidget(closeButton);
    top->addStretch(1);
    top->addWidget(Util::buildBrandRow(QStringLiteral("#FFFFFF"), m_controls));
    top->addStretch(1);
    m_torch = new QToolButton(m_controls);
    m_torch->setObjectName(QStringLiteral("scannerTorch"));
    m_torch->setFont(MaterialIcons::font(26));
    m_torch->setAutoRaise(true);
    m_torch->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    connect(m_torch, &QToolButton::clicked, this, [this] {
        m_scanner->toggleTorch();
        m_torchOn = !m_torchOn;
        showTorch();
    });
    top->addWidget(m_torch);
    column->addLayout(top);
    column->addStretch(1);

    column->addWidget(whiteText(QStringLiteral("Scan to Grow or connect"), 15, 600, m_controls));
    column->addSpacing(14);
    m_gallery = new QPushButton(m_controls);
    m_gallery->setObjectName(QStringLiteral("scannerGallery"));
    m_gallery->setCursor(Qt::PointingHandCursor);
    m_gallery->setStyleSheet(QStringLiteral(
        "QPushButton { background: rgba(255,255,255,38); border: 1px solid rgba(255,255,255,90);"
        " border-radius: 22px; padding: 10px 18px; }"));
    auto *galleryRow = new QHBoxLayout(m_gallery);
    galleryRow->setContentsMargins(16, 6, 16, 6);
    m_galleryIcon = iconLabel(QStringLiteral("image"), 20, m_gallery);
    galleryRow->addWidget(m_galleryIcon);
    auto *markBox = new QWidget(m_gallery);
    markBox->setStyleSheet(QStringLiteral("background: white; border-radius: 6px;"));
    auto *markLayout = new QHBoxLayout(markBox);
    markLayout->setContentsMargins(2, 2, 2, 2);
    markLayout->addWidget(new PellumoMark(18, markBox));
    m_galleryMark = markBox;
    galleryRow->addWidget(markBox);
    m_galleryText = whiteText(QString(), 14, 600, m_gallery);
    m_galleryText->setObjectName(QStringLiteral("scannerGalleryText"));
    galleryRow->addWidget(m_galleryText);
    m_gallery->setMinimumHeight(46);
    m_gallery->setMinimumWidth(230);
    connect(m_gallery, &QPushButton::clicked, this, &QRScannerScreen::_pickFromGallery);
    auto *galleryLine = new QHBoxLayout();
    galleryLine->addStretch(1);
    galleryLine->addWidget(m_gallery);
    galleryLine->addStretch(1);
    column->addLayout(galleryLine);

    m_pickingVeil->setObjectName(QStringLiteral("scannerPickingVeil"));
    m_pickingVeil->setAttribute(Qt::WA_StyledBackground);
    m_pickingVeil->setStyleSheet(
        QStringLiteral("#scannerPickingVeil { background: rgba(0,0,0,140); }"));
    auto *veilColumn = new QVBoxLayout(m_pickingVeil);
    veilColumn->addStretch(1);
    auto *veilMarkRow = new QHBoxLayout();
    veilMarkRow->addStretch(1);
    veilMarkRow->addWidget(new PellumoMark(72, m_pickingVeil));
    veilMarkRow->addStretch(1);
    veilColumn->addLayout(veilMarkRow);
    veilColumn->addSpacing(16);
    veilColumn->addWidget(
        whiteText(QStringLiteral("Scanning QR from image..."), 15, 600, m_pickingVeil));
    veilColumn->addStretch(1);

    connect(m_scanner, &CameraCodeScanner::previewChanged, this,
            [this] { m_overlay->setPicture(m_scanner->previewFrame()); });
    connect(m_scanner, &CameraCodeScanner::detected, this, &QRScannerScreen::_onDetect);

    m_controls->raise();
    m_pickingVeil->raise();
    setPicking(false);
    m_scanner->start();
    showTorch();
}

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

void QRScannerScreen::setPicturePicker(PicturePicker picker) {
    picturePicker() = std::move(picker);
}

void QRScannerScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
    m_controls->setGeometry(rect());
    m_pickingVeil->setGeometry(rect());
}

void QRScannerScreen::showTorch() {
    // The torch only where the camera has one.
    m_torch->setVisible(m_scanner->torchSupported());
    m_torch->setText(QString(MaterialIcons::codepoint(m_torchOn ? QStringLiteral("flash_on")
                                                                : QStringLiteral("flash_off"))));
}

void QRScannerScreen::setPicking(bool picking) {
    m_picking = picking;
    m_gallery->setEnabled(!picking);
    m_galleryIcon->setVisible(!picking);
    m_galleryMark->setVisible(picking);
    m_galleryText->setText(picking ? QStringLiteral("Scanning image...")
                                   : QStringLiteral("Upload from Gallery"));
    m_pickingVeil->setVisible(picking);
}

void QRScannerScreen::_onDetect(const BarcodeCapture &capture) {
    if (m_done || capture.barcodes.isEmpty()) {
        return;
    }
    const DetectedCode &first = capture.barcodes.first();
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
    const PicturePicker &picker = picturePicker();
    const auto chosen = [self](const QString &path) {
        if (!self) {
            return;
        }
        if (path.isEmpty()) {
            self->setPicking(false);
            return;
        }
        self->m_scanner->analyzeImage(path, [self](bool readable, const BarcodeCapture &capture) {
            if (!self) {
                return;
            }
            // An unreadable file is an error of the analysis: not shown, only ended.
            if (readable && !capture.barcodes.isEmpty()) {
                self->_onDetect(capture);
            } else if (readable) {
                Util::showSnackBar(self, QStringLiteral("No QR code found in image"));
            }
            if (Navigator::isMounted(self)) {
                self->setPicking(false);
            }
        });
    };
    if (picker) {
        picker(this, chosen);
    } else {
        pickWithDialog(this, chosen);
    }
}

void QRScannerScreen::close(const QVariant &result) {
    m_scanner->stop();
    m_overlay->animation()->stop();
    if (NavRoute *route = NavRoute::of(this)) {
        if (Navigator *navigator = route->navigator()) {
            navigator->removeRoute(route, result);
            return;
        }
    }
    hide();
}
