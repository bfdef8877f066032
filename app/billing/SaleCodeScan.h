#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "billing/CodeScanRules.h"
#include "core/async/TimerSource.h"

class AddBusinesProvider;
class QWidget;

// The sale editor's code scanning: both sources (the camera view and the linked phone) end
// in _handleScannedCode, which matches the code against the stock list and adds the item.
// An accepted code locks scanning for 1.2 s so a code held in front of the camera counts
// once a turn of the lock; the camera goes off after 30 s without a detection or an
// accepted code. Timers come from a TimerSource so tests move time by hand.
class SaleCodeScan final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaleCodeScan)

public:
    static constexpr std::chrono::milliseconds kScanLock{1200};
    static constexpr std::chrono::milliseconds kScannerIdle{30000};

    // context is the editor: snack bars and sheets open over it, and codes are dropped
    // once it is no longer shown.
    SaleCodeScan(AddBusinesProvider &business, QWidget *context,
                 std::unique_ptr<TimerSource> timers = TimerSource::makeSystem());
    ~SaleCodeScan() override;

    void setTimers(std::unique_ptr<TimerSource> timers);
    // An accepted code (trimmed, past the lock) goes to handler instead of the sale's rule:
    // the purchase editor matches by its own rule.
    void setMatchHandler(std::function<void(const QString &code)> handler) {
        m_matchHandler = std::move(handler);
    }

    bool _scannerActive() const { return m_scannerActive; }
    bool _scanLocked() const { return m_scanLocked; }
    bool _beepReady() const { return m_beepReady; }
    bool closed() const { return m_closed; }

    // The editor's start-up: the scan sound, and the phone's results through the business
    // state (which passes on only those of the open request).
    void startup();
    // The editor's close: scanner off, timers cancelled, sound released.
    void close();

    void _activateScanner();
    // The box could not make the camera view: the scanner stays off.
    void cameraViewFailed();
    void _handleScannedCode(const QString &code);
    // A detection of the camera view: the idle timer restarts, then the code is handled.
    void onCameraCode(const QString &code);
    void _startScannerInactivityTimer();
    void _initBeep();
    void _beepOnScan();

    // The phone scan request of a wide layout; its answer's message is shown.
    void openPhoneScan();

Q_SIGNALS:
    void scannerActiveChanged(bool active);

private:
    void setScannerActive(bool active);
    bool contextShown() const;
    void handleMatch(const QString &code);
    void show(const QString &text);

    AddBusinesProvider &m_business;
    QPointer<QWidget> m_context;
    std::unique_ptr<TimerSource> m_timers;
    bool m_scannerActive = false;
    bool m_scanLocked = false;
    bool m_closed = false;
    TimerSource::Handle m_scanLockTimer = 0;
    TimerSource::Handle m_scannerIdleTimer = 0;
    std::function<void()> m_beepPlayer;
    std::function<void(const QString &)> m_matchHandler;
    bool m_beepReady = false;
};

namespace codescan {

// What a sale scan of a matched row does: its sheet opens over context, or one more unit
// goes into the bill. Answers the message to show (empty when a sheet opened).
QString applySaleScan(AddBusinesProvider &business, QWidget *context, const ScanMatch &match,
                      const QString &code);

}  // namespace codescan
