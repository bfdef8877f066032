/*
 * Shows the live camera picture in a box and passes each detection's first code to a callback. The
 * constructor builds the torch button and the error label, connects the scanner's signals and then
 * starts the camera; a failed start shows the label instead. From then on each preview change only
 * schedules a repaint, and paintEvent fetches the current frame from the scanner itself.
 */
#include "home/scanner/ScanBoxCameraView.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "core/theme/MaterialIcons.h"
#include "home/scanner/CameraCodeScanner.h"

namespace {

constexpr int kTorchSide = 32;
constexpr int kTorchInset = 8;

}  // namespace

ScanBoxCameraView::ScanBoxCameraView(std::function<void(const QString &)> onCode, QWidget *parent)
    : QWidget(parent),
      m_onCode(std::move(onCode)),
      m_controller(new CameraCodeScanner(CameraCodeScanner::Detection::unrestricted, this)) {
    // paintEvent fills the whole box with black first, so Qt need not erase the background before
    // each frame.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_torch = new QToolButton(this);
    m_torch->setObjectName(QStringLiteral("scanTorch"));
    m_torch->setFixedSize(kTorchSide, kTorchSide);
    m_torch->setFont(MaterialIcons::font(16));
    m_torch->setStyleSheet(QStringLiteral(
        "QToolButton{background:rgba(0,0,0,0.45);color:white;border:none;border-radius:16px}"));
    // A camera without a torch ignores the toggle, as a failed toggle should be.
    connect(m_torch, &QToolButton::clicked, this, [this] {
        m_controller->toggleTorch();
        updateTorchIcon();
    });
    updateTorchIcon();

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("cameraError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setAttribute(Qt::WA_StyledBackground);
    m_error->setStyleSheet(
        QStringLiteral("QLabel{background:rgba(0,0,0,0.87);color:white;font-size:12px}"));
    m_error->hide();

    connect(m_controller, &CameraCodeScanner::previewChanged, this, qOverload<>(&QWidget::update));
    connect(
        m_controller, &CameraCodeScanner::detected, this, [this](const BarcodeCapture &capture) {
            if (capture.barcodes.isEmpty()) {
                return;
            }
            // A code without text becomes an empty string and is dropped below, as is one of
            // spaces only; " 4006 " is passed on as "4006".
            const QString code = capture.barcodes.first().rawValue.value_or(QString()).trimmed();
            if (!code.isEmpty() && m_onCode) {
                m_onCode(code);
            }
        });
    // Started after the signals are connected, so an early frame or code is not missed.
    if (!m_controller->start()) {
        m_error->setText(QStringLiteral("Camera error: unavailable"));
        m_error->show();
        m_torch->hide();
    }
}

ScanBoxCameraView::~ScanBoxCameraView() {
    // The scanner is a child that QWidget deletes only after m_onCode is gone, so it is stopped
    // while the callback still exists.
    m_controller->stop();
}

QString ScanBoxCameraView::errorText() const {
    // isHidden() tells whether the label itself was hidden, so an error is reported even before
    // the view is on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

void ScanBoxCameraView::updateTorchIcon() {
    m_torch->setText(QString(MaterialIcons::codepoint(
        m_controller->torchOn() ? QStringLiteral("flash_on") : QStringLiteral("flash_off"))));
}

void ScanBoxCameraView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_torch->move(width() - kTorchInset - kTorchSide, kTorchInset);
    m_error->setGeometry(rect());
    m_error->raise();
    m_torch->raise();
}

void ScanBoxCameraView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage frame = m_controller->previewFrame();
    if (frame.isNull()) {
        return;
    }
    // Scaled to cover the box, the overflow cut evenly on both sides.
    const QSize scaled = frame.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // A 640x480 frame in a 300x300 box scales to 400x300, so x is (300 - 400) / 2 = -50 and 50
    // pixels are lost on each side.
    const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2,
                       scaled.width(), scaled.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame);
}
