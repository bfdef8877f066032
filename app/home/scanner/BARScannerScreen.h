#pragma once

#include <QHash>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "home/scanner/DetectedCode.h"
#include "models/rules/JsonInstances.h"

class CameraCodeScanner;
class QLabel;
class ScanBeep;
class QSlider;
class ScannerChrome;
class ScannerOverlay;
class SocketIoClient;

// The phone side of remote scanning: reads barcodes with the camera (or from a picture)
// and sends each new one to the desktop that asked, through the realtime connection,
// showing whether it was delivered. Stays open until the user closes it.
class BARScannerScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BARScannerScreen)
public:
    using Json = nlohmann::ordered_json;
    using Clock = std::function<std::chrono::microseconds()>;
    enum class _SendState { idle, sending, ok, failed };

    static constexpr std::chrono::milliseconds cooldown{700};
    static constexpr std::chrono::microseconds sameCodeAgainAfter{3000000};
    static constexpr int windowWidth = 300;
    static constexpr int windowHeight = 170;

    // `request`: the scan request pushed by the server (its socket_id, request_id and
    // user_id go back with every code).
    explicit BARScannerScreen(Json request, QWidget *parent = nullptr);
    ~BARScannerScreen() override;

    // Opens the scanner on the panel stack as "BARScannerScreen".
    static void open(const Json &request);
    // Time and the acknowledgement limit (8 s), replaceable by tests.
    static void setClock(Clock clock);
    // The time the 700 ms and 3 s rules read: the test's clock, else a monotonic one.
    static std::chrono::microseconds now();
    static void setAckTimeoutMs(int ms);

    void _onDetect(const BarcodeCapture &capture, std::optional<QRectF> window = std::nullopt,
                   std::optional<QSizeF> layoutSize = std::nullopt);
    static bool _isInsideWindow(const DetectedCode &code, const BarcodeCapture &capture,
                                const QRectF &window, const QSizeF &layoutSize);
    void _sendToOpener(const QString &code);
    void _markFailed(const QString &code, const QString &message);
    void _pickFromGallery();

    CameraCodeScanner *scanner() const { return m_scanner; }
    ScannerOverlay *overlay() const { return m_overlay; }
    int sentCount() const { return m_sentCount; }
    _SendState sendState() const { return m_sendState; }
    QString statusText() const { return m_statusText; }
    std::optional<QString> lastCode() const { return m_lastCode; }
    bool picking() const { return m_picking; }
    bool beepReady() const { return m_beepReady; }
    qreal zoom() const { return m_zoom; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _initBeep();
    void _beepOnScan();
    void setPicking(bool picking);
    void showStatus();
    static SocketIoClient *_socket();

    Json m_request;
    CameraCodeScanner *m_scanner;
    ScannerOverlay *m_overlay;
    QWidget *m_controls;
    std::unique_ptr<ScannerChrome> m_chrome;
    QLabel *m_sentPill = nullptr;
    QWidget *m_statusCard = nullptr;
    QLabel *m_statusIcon = nullptr;
    QLabel *m_statusLine = nullptr;
    QSlider *m_zoomSlider = nullptr;
    std::unique_ptr<ScanBeep> m_beep;

    bool m_torchOn = false;
    bool m_picking = false;
    qreal m_zoom = 0;
    QHash<QString, std::chrono::microseconds> m_lastSentAt;
    std::chrono::microseconds m_nextAllowedAt{0};
    int m_sentCount = 0;
    std::optional<QString> m_lastCode;
    QString m_statusText;
    _SendState m_sendState = _SendState::idle;
    bool m_beepReady = false;
};
