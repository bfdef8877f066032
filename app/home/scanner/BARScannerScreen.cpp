/*
 * Scans barcodes from the camera or a picked image and sends each accepted code over the socket,
 * together with the ids of the request the screen was opened with. Both sources end in
 * _onDetect(), which picks one code per capture and drops it during the cooldown or when the same
 * code was sent too recently. _sendToOpener() then emits it and waits for an acknowledgement, a
 * time limit or a failed emit, whichever settles the send first. The outcome goes into m_sendState
 * and m_statusText, which showStatus() turns into the pill and the status card.
 */
#include "home/scanner/BARScannerScreen.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "core/theme/MaterialIcons.h"
#include "engine/LogCategory.h"
#include "home/scanner/CameraCodeScanner.h"
#include "home/scanner/Haptics.h"
#include "home/scanner/MediaDevices.h"
#include "home/scanner/ScannerChrome.h"
#include "home/scanner/ScannerOverlay.h"
#include "home/scanner/ScannerPictures.h"
#include "models/rules/Json.h"
#include "ui/PanelNavigationProvider.h"

TANDIRO_LOGGING_CATEGORY(lcBarScanner, "tandiro.scanner.remote")

namespace {

using std::chrono::microseconds;

// Holds the replaceable time source. While it is empty, as it is at the start, nowMicros() falls
// back to the steady clock.
BARScannerScreen::Clock &barClock() {
    static BARScannerScreen::Clock clock;
    return clock;
}

int &ackTimeoutMs() {
    static int ms = 8000;
    return ms;
}

microseconds nowMicros() {
    if (const auto &clock = barClock()) {
        return clock();
    }
    // Monotonic: a clock set back or forward must not hold codes or let repeats through.
    return std::chrono::duration_cast<microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

const QStringList kBarcodeFormats = {QStringLiteral("EAN-13"),  QStringLiteral("EAN-8"),
                                     QStringLiteral("UPC-A"),   QStringLiteral("UPC-E"),
                                     QStringLiteral("Code128"), QStringLiteral("Code39"),
                                     QStringLiteral("Code93"),  QStringLiteral("ITF"),
                                     QStringLiteral("Codabar"), QStringLiteral("QRCode")};

// Strips one leading prefix from a server message, so "Exception: Not found" is shown as "Not
// found". Text with the prefix further in stays as it is.
QString withoutExceptionPrefix(QString text) {
    const QString prefix = QStringLiteral("Exception: ");
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}

}  // namespace

BARScannerScreen::BARScannerScreen(Json request, QWidget *parent)
    : QWidget(parent),
      m_request(std::move(request)),
      m_scanner(new CameraCodeScanner(CameraCodeScanner::Detection::unrestricted, this)),
      m_overlay(new ScannerOverlay(QSize(windowWidth, windowHeight), this)),
      m_controls(new QWidget(this)),
      m_chrome(std::make_unique<ScannerChrome>(this, m_controls,
                                               QStringLiteral("Scanning barcode from image..."))) {
    setObjectName(QStringLiteral("BARScannerScreen"));
    m_scanner->setFormats(kBarcodeFormats);
    m_scanner->setResolution(QSize(1920, 1080));

    auto *column = new QVBoxLayout(m_controls);
    column->setContentsMargins(12, 12, 12, 40);
    column->addLayout(m_chrome->topRow());
    m_sentPill = ScannerChrome::whiteText(QStringLiteral("Sent: 0"), 13, 700, m_controls);
    m_sentPill->setObjectName(QStringLiteral("scannerSentPill"));
    m_sentPill->setStyleSheet(QStringLiteral(
        "color: white; background: rgba(255,255,255,40); border-radius: 12px; padding: 4px 12px;"));
    auto *pillRow = new QHBoxLayout();
    pillRow->addStretch(1);
    pillRow->addWidget(m_sentPill);
    pillRow->addStretch(1);
    column->addLayout(pillRow);
    column->addStretch(1);

    // The status card of the last code, 250 above the bottom.
    m_statusCard = new QWidget(m_controls);
    m_statusCard->setObjectName(QStringLiteral("scannerStatusCard"));
    m_statusCard->setAttribute(Qt::WA_StyledBackground);
    auto *card = new QHBoxLayout(m_statusCard);
    card->setContentsMargins(12, 8, 12, 8);
    m_statusIcon = ScannerChrome::iconLabel(QStringLiteral("check"), 18, m_statusCard);
    card->addWidget(m_statusIcon);
    m_statusLine = ScannerChrome::whiteText(QString(), 13, 600, m_statusCard);
    m_statusLine->setObjectName(QStringLiteral("scannerStatusLine"));
    m_statusLine->setMaximumWidth(280);
    card->addWidget(m_statusLine);
    auto *cardRow = new QHBoxLayout();
    cardRow->addStretch(1);
    cardRow->addWidget(m_statusCard);
    cardRow->addStretch(1);
    column->addLayout(cardRow);
    column->addSpacing(24);

    auto *zoomRow = new QHBoxLayout();
    zoomRow->addWidget(ScannerChrome::iconLabel(QStringLiteral("zoom_out"), 22, m_controls));
    m_zoomSlider = new QSlider(Qt::Horizontal, m_controls);
    m_zoomSlider->setObjectName(QStringLiteral("scannerZoom"));
    m_zoomSlider->setRange(0, 100);
    zoomRow->addWidget(m_zoomSlider, 1);
    zoomRow->addWidget(ScannerChrome::iconLabel(QStringLiteral("zoom_in"), 22, m_controls));
    column->addLayout(zoomRow);
    column->addSpacing(10);
    column->addWidget(ScannerChrome::whiteText(
        QStringLiteral("Place the barcode inside the box. Close when done."), 13, 500, m_controls));
    column->addSpacing(12);
    column->addLayout(m_chrome->galleryRow());

    // The slider counts in whole steps from 0 to 100 and the scanner takes a fraction, so step 37
    // becomes a zoom of 0.37.
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this](int value) {
        m_zoom = value / 100.0;
        m_scanner->setZoomScale(m_zoom);
    });
    connect(m_chrome->closeButton(), &QToolButton::clicked, this,
            [] { appContainer().read(panelNavProvider)->pop(); });
    connect(m_chrome->torchButton(), &QToolButton::clicked, this, [this] {
        m_scanner->toggleTorch();
        m_torchOn = !m_torchOn;
        m_chrome->showTorch(m_scanner->torchSupported(), m_torchOn);
    });
    connect(m_chrome->galleryButton(), &QPushButton::clicked, this,
            &BARScannerScreen::_pickFromGallery);
    connect(m_scanner, &CameraCodeScanner::previewChanged, this,
            [this] { m_overlay->setPicture(m_scanner->previewFrame()); });
    // Live captures pass the scan window and the overlay's size, so only codes inside the box
    // count. Images from the gallery pass neither and skip that check.
    connect(m_scanner, &CameraCodeScanner::detected, this, [this](const BarcodeCapture &capture) {
        _onDetect(capture, m_overlay->windowRect(), QSizeF(m_overlay->size()));
    });

    _initBeep();
    // The overlay and the controls both fill the screen, so the controls have to lie on top for
    // their buttons and slider to get the clicks.
    m_controls->raise();
    m_scanner->start();
    m_chrome->showTorch(m_scanner->torchSupported(), m_torchOn);
    showStatus();
}

BARScannerScreen::~BARScannerScreen() {
    m_scanner->stop();
}

void BARScannerScreen::open(const Json &request) {
    appContainer()
        .read(panelNavProvider)
        ->push(QStringLiteral("BARScannerScreen"), new BARScannerScreen(request));
}

std::chrono::microseconds BARScannerScreen::now() {
    return nowMicros();
}

void BARScannerScreen::setClock(Clock clock) {
    barClock() = std::move(clock);
}

// Zero or a negative value restores the default of 8000 ms. The limit is read at each send, so a
// change does not affect a send already waiting.
void BARScannerScreen::setAckTimeoutMs(int ms) {
    ackTimeoutMs() = ms > 0 ? ms : 8000;
}

SocketIoClient *BARScannerScreen::_socket() {
    return SocketManager::instance().socket();
}

// The overlay and the controls are in no layout, so they get their size here. Since the overlay
// covers the whole screen, its size can serve as the layout area when corners are mapped in
// _isInsideWindow().
void BARScannerScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_overlay->setGeometry(rect());
    m_controls->setGeometry(rect());
    m_chrome->veil()->setGeometry(rect());
}

// The sound is optional: without the file or a media backend m_beepReady is not set, and scanning
// goes on with the haptic signal alone.
void BARScannerScreen::_initBeep() {
    const QString path = AppPaths::asset(QStringLiteral("assets/audio/scansound.mp3"));
    if (!QFileInfo::exists(path)) {
        qCDebug(lcBarScanner).noquote() << "beep init error: no file at" << path;
        return;
    }
    MediaBackend *media = MediaDevices::backend();
    if (!media) {
        qCDebug(lcBarScanner).noquote() << "beep init error: no media module";
        return;
    }
    m_beep = media->openBeep(this, path, [](const QString &text) {
        qCDebug(lcBarScanner).noquote() << "beep play error:" << text;
    });
    m_beepReady = m_beep != nullptr;
}

void BARScannerScreen::_beepOnScan() {
    Haptics::mediumImpact();
    if (m_beepReady && m_beep) {
        m_beep->play();
    }
}

// Tests the mean of the code's corners, not its whole outline, so a code that sticks out of the
// box still counts while its centre is inside. For a 1920x1080 picture on a 400x800 layout the
// scale is 0.741 and the picture is about 1422 wide, cut by 511 on each side; a centre at (1200,
// 540) lands near (378, 400).
bool BARScannerScreen::_isInsideWindow(const DetectedCode &code, const BarcodeCapture &capture,
                                       const QRectF &window, const QSizeF &layoutSize) {
    // A code without corners has no known position and is let through instead of being lost. The
    // same goes for a picture without a size, which would otherwise lead to a division by zero.
    if (code.corners.isEmpty()) {
        return true;
    }
    QPointF centre;
    for (const QPointF &corner : code.corners) {
        centre += corner;
    }
    centre /= qreal(code.corners.size());
    const qreal pictureWidth = capture.size.width();
    const qreal pictureHeight = capture.size.height();
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        return true;
    }
    // The picture covers the layout area: scaled by the larger ratio, centred.
    const qreal scale =
        qMax(layoutSize.width() / pictureWidth, layoutSize.height() / pictureHeight);
    const QPointF onScreen(centre.x() * scale + (layoutSize.width() - pictureWidth * scale) / 2,
                           centre.y() * scale + (layoutSize.height() - pictureHeight * scale) / 2);
    return window.contains(onScreen);
}

// Takes the first code in the capture's order that has text and, where a window is given, lies
// inside it; the others are ignored. The window check needs both optional arguments.
void BARScannerScreen::_onDetect(const BarcodeCapture &capture, std::optional<QRectF> window,
                                 std::optional<QSizeF> layoutSize) {
    std::optional<QString> code;
    for (const DetectedCode &candidate : capture.barcodes) {
        const QString text = candidate.rawValue.value_or(QString()).trimmed();
        if (text.isEmpty()) {
            continue;
        }
        if (window && layoutSize && !_isInsideWindow(candidate, capture, *window, *layoutSize)) {
            continue;
        }
        code = text;
        break;
    }
    if (!code) {
        return;
    }
    const microseconds now = nowMicros();
    // A code dropped here leaves no trace in m_lastSentAt, so a later capture can still deliver it
    // once the cooldown is over.
    if (now < m_nextAllowedAt) {
        return;
    }
    const auto sent = m_lastSentAt.constFind(*code);
    if (sent != m_lastSentAt.constEnd() && now - *sent < sameCodeAgainAfter) {
        return;
    }
    // Both times are noted before the send because _sendToOpener() can fail at once, and
    // _markFailed() then removes the code's entry. Noted afterwards, the entry would return and
    // block the retry.
    m_lastSentAt.insert(*code, now);
    m_nextAllowedAt = now + std::chrono::duration_cast<microseconds>(cooldown);
    _sendToOpener(*code);
}

void BARScannerScreen::_sendToOpener(const QString &code) {
    if (!isVisible()) {
        return;
    }
    m_lastCode = code;
    m_sendState = _SendState::sending;
    m_statusText = QStringLiteral("Sending...");
    showStatus();
    SocketIoClient *socket = _socket();
    if (socket == nullptr || !socket->connected()) {
        _markFailed(code, QStringLiteral("Socket is not connected"));
        return;
    }
    // The beep tells that the code was read and is about to go out over a connected socket, not
    // that the server accepted it.
    _beepOnScan();
    const Json payload = {{"socket_id", rules::valueAt(m_request, "socket_id")},
                          {"request_id", rules::valueAt(m_request, "request_id")},
                          {"user_id", rules::valueAt(m_request, "user_id")},
                          {"barcode", code.toStdString()}};
    // The first of the acknowledgement and the time limit decides; the other is ignored.
    auto settled = std::make_shared<bool>(false);
    // The reply can arrive after the screen is gone, so the callbacks hold a guarded pointer. The
    // settled flag is shared because both callbacks outlive this function and must see the same
    // value.
    const QPointer<BARScannerScreen> self(this);
    QTimer::singleShot(ackTimeoutMs(), this, [self, settled, code] {
        if (!*settled && self) {
            *settled = true;
            self->_markFailed(code, QStringLiteral("Server did not respond"));
        }
    });
    const bool emitted = socket->emitWithAck(
        QStringLiteral("prodoct_scan"), Json::array({payload}), this,
        [self, settled, code](const SocketAckReply &reply) {
            if (*settled || !self) {
                return;
            }
            *settled = true;
            if (!reply.ok) {
                self->_markFailed(code, QStringLiteral("Socket is not connected"));
                return;
            }
            // A reply whose first argument is not an object is treated as an empty object. It then
            // has neither status nor message and ends as "Send failed".
            const Json answer =
                reply.args.is_array() && !reply.args.empty() && reply.args.front().is_object()
                    ? reply.args.front()
                    : Json::object();
            const auto status = answer.find("status");
            // Only a real boolean true counts as success; {"status": 1} or {"status": "true"} goes
            // to the failure branch.
            if (status != answer.end() && status->is_boolean() && status->get<bool>()) {
                Haptics::mediumImpact();
                // A success that arrives while the screen is hidden changes neither the count nor
                // the status card.
                if (self->isVisible()) {
                    ++self->m_sentCount;
                    self->m_sendState = _SendState::ok;
                    self->m_statusText = QStringLiteral("Sent");
                    self->showStatus();
                }
                return;
            }
            const auto message = answer.find("message");
            const QString text = message != answer.end() && message->is_string() &&
                                         !message->get<std::string>().empty()
                                     ? QString::fromStdString(message->get<std::string>())
                                     : QStringLiteral("Send failed");
            self->_markFailed(code, withoutExceptionPrefix(text));
        });
    // With the flag set, the timer that is already running does not report the same code as failed
    // a second time.
    if (!emitted) {
        *settled = true;
        _markFailed(code, QStringLiteral("Send failed"));
    }
}

// Forgetting the send time lets the same code be scanned again without the wait for repeats. The
// general cooldown still applies, as m_nextAllowedAt is left alone.
void BARScannerScreen::_markFailed(const QString &code, const QString &message) {
    m_lastSentAt.remove(code);
    Haptics::heavyImpact();
    if (isVisible()) {
        m_sendState = _SendState::failed;
        m_statusText = message;
        showStatus();
    }
}

// Redraws everything from the stored state, so it has to be called after each change of the count,
// the state or the text. The pill is updated even while idle, when the card stays hidden.
void BARScannerScreen::showStatus() {
    m_sentPill->setText(QStringLiteral("Sent: %1").arg(m_sentCount));
    m_statusCard->setVisible(m_sendState != _SendState::idle);
    if (m_sendState == _SendState::idle) {
        return;
    }
    const char *colour = m_sendState == _SendState::ok       ? "#22C55E"
                         : m_sendState == _SendState::failed ? "#EF4444"
                                                             : "#F97316";
    m_statusCard->setStyleSheet(
        QStringLiteral("#scannerStatusCard { background: rgba(0,0,0,170); border: 1px solid %1;"
                       " border-radius: 12px; }")
            .arg(QLatin1String(colour)));
    const QString icon = m_sendState == _SendState::ok       ? QStringLiteral("check_circle")
                         : m_sendState == _SendState::failed ? QStringLiteral("error")
                                                             : QStringLiteral("autorenew");
    m_statusIcon->setText(QString(MaterialIcons::codepoint(icon)));
    m_statusIcon->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(colour)));
    const QString line =
        m_lastCode.value_or(QString()) + QStringLiteral("  \u2022  ") + m_statusText;
    // The label shows at most its maximum width of 280 and cuts the end with an ellipsis, while
    // the tooltip keeps the full code and message.
    m_statusLine->setText(
        m_statusLine->fontMetrics().elidedText(line, Qt::ElideRight, m_statusLine->maximumWidth()));
    m_statusLine->setToolTip(line);
}

void BARScannerScreen::setPicking(bool picking) {
    m_picking = picking;
    m_chrome->showPicking(picking);
}

// One pick runs at a time: m_picking turns further clicks away until the last callback clears it.
// A code found in the image passes the same cooldown and repeat checks as a live one, so an image
// of a code just sent may send nothing.
void BARScannerScreen::_pickFromGallery() {
    if (m_picking) {
        return;
    }
    setPicking(true);
    const QPointer<BARScannerScreen> self(this);
    ScannerPictures::readCodes(
        this, m_scanner, QStringLiteral("No barcode found in image"),
        [self](const BarcodeCapture &capture) { self->_onDetect(capture); },
        [self] {
            if (self) {
                self->setPicking(false);
            }
        });
}
