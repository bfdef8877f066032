/*
 * Takes codes from the camera view and the linked phone and turns each accepted one into an open
 * sheet or one more unit on the bill. Both sources meet in _handleScannedCode(), which filters and
 * locks, then hands the code to the match handler if one is set, else to handleMatch(). There the
 * match decides between a log entry, a message, and a beep followed by applySaleScan(). close() is
 * final: m_closed is not reset, and later codes and scan requests are dropped.
 */
#include "billing/SaleCodeScan.h"

#include <QLoggingCategory>
#include <QWidget>

#include "billing/CodeScanRules.h"
#include "billing/SaleBillHooks.h"
#include "billing/SaleScanHooks.h"
#include "core/base/AppPaths.h"
#include "engine/LogCategory.h"
#include "state/AddBusinesProvider.h"
#include "ui/Util.h"

TANDIRO_LOGGING_CATEGORY(lcSaleCodeScan, "tandiro.billing.scan")

SaleCodeScan::SaleCodeScan(AddBusinesProvider &business, QWidget *context,
                           std::unique_ptr<TimerSource> timers)
    : QObject(context), m_business(business), m_context(context), m_timers(std::move(timers)) {}

// The timer callbacks hold a bare this, so pending ones must be cancelled before the object goes.
// An earlier close() does no harm, as the second call returns at once.
SaleCodeScan::~SaleCodeScan() {
    close();
}

// Handles belong to the source that gave them out, so they are cancelled on the old source before
// the swap. The lock is opened too, because the timer that would have done it is gone. The new
// source must not be null.
void SaleCodeScan::setTimers(std::unique_ptr<TimerSource> timers) {
    m_timers->cancel(m_scanLockTimer);
    m_timers->cancel(m_scannerIdleTimer);
    m_scanLockTimer = m_scannerIdleTimer = 0;
    m_scanLocked = false;
    m_timers = std::move(timers);
}

void SaleCodeScan::startup() {
    _initBeep();
    m_business.listenScanResult(this, [this](const nlohmann::ordered_json &result) {
        const auto barcode = result.find("barcode");
        // A result without a barcode, or with one that is not a string, is ignored;
        // get<std::string>() would throw on a number.
        if (barcode != result.end() && barcode->is_string()) {
            _handleScannedCode(QString::fromStdString(barcode->get<std::string>()));
        }
    });
}

void SaleCodeScan::close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    // Set directly and not through setScannerActive(), so closing emits no scannerActiveChanged.
    m_scannerActive = false;
    m_timers->cancel(m_scanLockTimer);
    m_timers->cancel(m_scannerIdleTimer);
    m_scanLockTimer = m_scannerIdleTimer = 0;
    m_beepPlayer = nullptr;
    m_beepReady = false;
}

// The guarded pointer turns null when the editor is destroyed, so a late code or timer finds false
// here and not a dangling widget.
bool SaleCodeScan::contextShown() const {
    return !m_closed && m_context && m_context->isVisible();
}

void SaleCodeScan::show(const QString &text) {
    if (m_context) {
        Util::showSnackBar(m_context, text);
    }
}

void SaleCodeScan::setScannerActive(bool active) {
    if (m_scannerActive != active) {
        m_scannerActive = active;
        Q_EMIT scannerActiveChanged(active);
    }
}

void SaleCodeScan::_activateScanner() {
    if (m_scannerActive || m_closed) {
        return;
    }
    if (!saleScanHooks().cameraView) {
        show(QStringLiteral("Failed to activate camera"));
        return;
    }
    setScannerActive(true);
    // Slots connected to the signal can run inside setScannerActive(), and one may report
    // cameraViewFailed(), which turns the scanner off again. The flag is read once more so that no
    // idle timer starts in that case.
    if (m_scannerActive) {
        _startScannerInactivityTimer();
    }
}

void SaleCodeScan::cameraViewFailed() {
    setScannerActive(false);
    show(QStringLiteral("Failed to activate camera"));
}

void SaleCodeScan::onCameraCode(const QString &code) {
    if (m_closed) {
        return;
    }
    // Restarted before the lock is looked at, so repeated detections of a code held in view keep
    // the camera on even though most of them are dropped.
    _startScannerInactivityTimer();
    _handleScannedCode(code);
}

void SaleCodeScan::_startScannerInactivityTimer() {
    m_timers->cancel(m_scannerIdleTimer);
    m_scannerIdleTimer = m_timers->schedule(kScannerIdle, [this] {
        m_scannerIdleTimer = 0;
        // If the editor is hidden when the time runs out, the scanner state stays as it is.
        if (contextShown()) {
            setScannerActive(false);
        }
    });
}

void SaleCodeScan::_handleScannedCode(const QString &code) {
    if (!contextShown() || m_scanLocked) {
        return;
    }
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    // Set before the code is handled, so a code arriving while a sheet opens is dropped as well.
    // With a code accepted at 0 ms, one at 800 ms is ignored and one at 1300 ms counts. Blank
    // codes return above and never lock, while codes without a match do.
    m_scanLocked = true;
    m_timers->cancel(m_scanLockTimer);
    m_scanLockTimer = m_timers->schedule(kScanLock, [this] {
        m_scanLockTimer = 0;
        m_scanLocked = false;
    });
    // Runs for phone codes too; with the camera off, the timer's later switch-off changes nothing.
    _startScannerInactivityTimer();
    if (m_matchHandler) {
        m_matchHandler(trimmed);
    } else {
        handleMatch(trimmed);
    }
}

void SaleCodeScan::handleMatch(const QString &code) {
    const codescan::ScanMatch match = codescan::saleScanMatch(m_business.stockList(), code);
    // A matching error goes to the log only; the user sees no message and hears no beep.
    if (match.error) {
        qCDebug(lcSaleCodeScan).noquote() << "Scan handling error: " + *match.error;
        return;
    }
    if (match.action == codescan::ScanAction::noMatch) {
        show(codescan::scanMessage(match, code));
        return;
    }
    // Comes after the noMatch return, so the beep tells the user that the code was matched.
    _beepOnScan();
    const QString message = codescan::applySaleScan(m_business, m_context, match, code);
    if (!message.isEmpty()) {
        show(message);
    }
}

namespace codescan {

QString applySaleScan(AddBusinesProvider &business, QWidget *context, const ScanMatch &match,
                      const QString &code) {
    const SaleBillHooks &sheets = saleBillHooks();
    switch (match.action) {
        // The answer is empty for both sheet cases, even when no hook is set and nothing opens.
        case ScanAction::openSerial:
            if (sheets.openSerialSheet) {
                sheets.openSerialSheet(context, match.row);
            }
            return {};
        case ScanAction::openBatch:
            if (sheets.openBatchSheet) {
                sheets.openBatchSheet(context, match.row);
            }
            return {};
        case ScanAction::addToBatch:
            // The business state leaves an expired batch alone and stops at what is left; the
            // message is the same either way.
            business.changeBatchQty(match.row->batches.first(), 1, saleScanUnit(*match.row),
                                    *match.row);
            break;
        // rowId() is dereferenced untested, so this action may be given only to a row that has an
        // id, just as addToBatch needs a row with at least one batch.
        case ScanAction::addQuantity:
            business.updateqty(*business::BillCartGroup::rowId(*match.row), true);
            break;
        // The bill stays unchanged; only the message is returned.
        case ScanAction::missingId:
        case ScanAction::noMatch:
            break;
    }
    return scanMessage(match, code);
}

}  // namespace codescan

void SaleCodeScan::_initBeep() {
    const QString path = AppPaths::asset(QStringLiteral("assets/audio/scansound.mp3"));
    const SaleScanHooks &hooks = saleScanHooks();
    // An empty player, from a missing hook or a failed load, leaves scanning itself working, just
    // without sound.
    m_beepPlayer = hooks.loadBeep ? hooks.loadBeep(this, path) : std::function<void()>();
    m_beepReady = bool(m_beepPlayer);
    if (!m_beepReady) {
        qCDebug(lcSaleCodeScan).noquote() << "Beep init error: cannot load" << path;
    }
}

void SaleCodeScan::_beepOnScan() {
    const SaleScanHooks &hooks = saleScanHooks();
    if (hooks.mediumImpact) {
        hooks.mediumImpact();
    }
    if (m_beepReady && m_beepPlayer) {
        m_beepPlayer();
    }
}

void SaleCodeScan::openPhoneScan() {
    if (m_closed) {
        return;
    }
    const auto &selected = m_business.selectedBusiness();
    const qint64 businessId = selected && selected->business_id ? *selected->business_id : 0;
    bool ok = false;
    const SaleScanHooks &hooks = saleScanHooks();
    // With no hook, or a user id that is not a whole number, ok is false and the request goes out
    // with user id 0; a missing business id is sent as 0 too.
    qint64 userId = hooks.userId ? hooks.userId().toLongLong(&ok) : 0;
    if (!ok) {
        userId = 0;
    }
    m_business.openProductScan(
        businessId, userId, this,
        Completion<business::ScanOpenResult>(
            this, [this](const business::ScanOpenResult &answer) { show(answer.message); }));
}
