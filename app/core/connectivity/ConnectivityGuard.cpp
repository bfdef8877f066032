/*
 * Decides from repeated look-ups of one host name whether the no-internet sheet is up. Ticks,
 * network changes and the sheet's Retry all enter through check(); a probe ends in finishProbe(),
 * by answer or by deadline, which counts failures and shows or hides the sheet. m_probeSerial and
 * m_sheetGeneration let late callbacks of old probes and sheets be told apart and dropped. There
 * are no locks, so all of it must run on one thread.
 */
#include "core/connectivity/ConnectivityGuard.h"

#include <QHostInfo>

#include <utility>

#include "core/connectivity/HostResolver.h"
#include "core/connectivity/NetworkChangeMonitor.h"
#include "core/connectivity/ProbeHost.h"
#include "core/container/ProviderContainer.h"

namespace {

// Reached when the look-up gave at least one address and the first is a real one.
bool reached(const QHostInfo &info) {
    return info.error() == QHostInfo::NoError && !info.addresses().isEmpty() &&
           !info.addresses().first().isNull();
}

}  // namespace

ConnectivityGuard::ConnectivityGuard(QString probeHost, std::unique_ptr<HostResolver> resolver,
                                     std::unique_ptr<TimerSource> timers,
                                     NetworkChangeMonitor *networkChanges, QObject *parent)
    : QObject(parent),
      m_probeHost(std::move(probeHost)),
      m_resolver(std::move(resolver)),
      m_timers(std::move(timers)),
      m_networkChanges(networkChanges) {}

ConnectivityGuard::~ConnectivityGuard() {
    // The look-up's callback holds a bare this, so it must not outlive the guard.
    if (m_checking && m_lookupId >= 0) {
        m_resolver->abortHostLookup(m_lookupId);
    }
}

namespace {
const Provider<ConnectivityGuard> connectivityGuard{
    "connectivityGuard", [] {
        return new ConnectivityGuard(ProbeHost::name(), HostResolver::makeSystem(),
                                     TimerSource::makeSystem(), NetworkChangeMonitor::system());
    }};
}  // namespace

ConnectivityGuard &ConnectivityGuard::instance() {
    return *appContainer().read(connectivityGuard);
}

void ConnectivityGuard::setSheet(Sheet sheet) {
    m_sheet = std::move(sheet);
}

void ConnectivityGuard::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    if (m_networkChanges) {
        connect(m_networkChanges, &NetworkChangeMonitor::networkChanged, this,
                &ConnectivityGuard::check);
    }
    scheduleTick();
    check();
}

void ConnectivityGuard::scheduleTick() {
    m_timers->schedule(kProbeInterval, [this] {
        // Rearmed first, so the ticks go on even when check() skips because a probe is running.
        scheduleTick();
        check();
    });
}

void ConnectivityGuard::check() {
    if (m_checking) {
        return;
    }
    m_checking = true;
    const quint64 probe = ++m_probeSerial;
    Q_EMIT changed();

    // The time limit is ours: a look-up that hangs counts as offline, and its late
    // answer is dropped.
    m_deadline = m_timers->schedule(kLookupLimit, [this, probe] {
        // This handle is spent; at 0, finishProbe has nothing to cancel.
        m_deadline = 0;
        if (probe == m_probeSerial && m_checking) {
            if (m_lookupId >= 0) {
                m_resolver->abortHostLookup(m_lookupId);
            }
            finishProbe(probe, false);
        }
    });
    const int id = m_resolver->lookupHost(
        m_probeHost, [this, probe](const QHostInfo &info) { finishProbe(probe, reached(info)); });
    // An answer given inside lookupHost has already run finishProbe, and a listener to changed()
    // may even have begun another probe, whose m_lookupId must not be overwritten.
    if (probe == m_probeSerial && m_checking) {
        m_lookupId = id;  // not when the answer came at once
    }
}

void ConnectivityGuard::finishProbe(quint64 probe, bool online) {
    if (probe != m_probeSerial || !m_checking) {
        return;
    }
    m_checking = false;
    m_lookupId = -1;
    if (m_deadline != 0) {
        m_timers->cancel(std::exchange(m_deadline, 0));
    }
    if (online) {
        m_failCount = 0;
        m_dismissedByUser = false;
        hideSheet();
    } else {
        ++m_failCount;
        // One failure only counts; from the second on, each one tries showSheet, which returns at
        // once while a sheet is up.
        if (m_failCount >= 2 && !m_dismissedByUser) {
            showSheet();
        }
    }
    Q_EMIT changed();
}

void ConnectivityGuard::showSheet() {
    if (m_sheetVisible || !m_sheet.open) {
        return;
    }
    // The generation the sheet will have once shown: at 4 the token is 5, and still 5 on the next
    // try if open returns null.
    const quint64 token = m_sheetGeneration + 1;
    // The sheet may outlive the guard, so its callbacks check a QPointer first.
    QPointer<ConnectivityGuard> self(this);
    QObject *route = m_sheet.open(
        [self] {
            if (self) {
                self->check();
            }
        },
        [self, token] {
            if (self) {
                self->sheetClosed(token);
            }
        });
    if (!route) {
        return;  // no window yet; the next failed probe tries again
    }
    m_sheetVisible = true;
    m_sheetGeneration = token;
    m_sheetRoute = route;
}

void ConnectivityGuard::hideSheet() {
    if (!m_sheetVisible) {
        return;
    }
    // State changes before close runs, so the sheet's closed callback brings an old token (5
    // against 6) and does not count as the user's doing.
    m_sheetVisible = false;
    ++m_sheetGeneration;
    QPointer<QObject> route = std::exchange(m_sheetRoute, nullptr);
    if (route && m_sheet.close) {
        m_sheet.close(route);
    }
}

void ConnectivityGuard::sheetClosed(quint64 token) {
    if (token != m_sheetGeneration) {
        return;  // the watchdog closed that sheet itself
    }
    if (m_sheetVisible) {
        m_dismissedByUser = true;
    }
    m_sheetVisible = false;
    m_sheetRoute = nullptr;
    Q_EMIT changed();
}
