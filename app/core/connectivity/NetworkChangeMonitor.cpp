/*
 * Folds two QNetworkInformation signals, reachability and transport medium, into one. Both run the
 * same lambda, which hands the current pair to report, and report emits only when the pair differs
 * from the one kept in m_last. The shared monitor is returned before its backend is attached, so
 * until the first frame has passed it has neither a backend nor a last event.
 */
#include "core/connectivity/NetworkChangeMonitor.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

#include "core/async/AfterFirstFrame.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcNetworkChanges, "tandiro.network")

NetworkChangeMonitor::NetworkChangeMonitor(QObject *parent) : QObject(parent) {}

const Provider<NetworkChangeMonitor> NetworkChangeMonitor::s_system{
    "networkChangeMonitor", [] {
        auto *made = new NetworkChangeMonitor();
        // Loading the backend loads plugins and their libraries; the first frame
        // need not wait for it, and the guard probes once on its own at start.
        runAfterFirstFrame(made, [made] { made->attachBackend(); });
        return made;
    }};

NetworkChangeMonitor *NetworkChangeMonitor::system() {
    return appContainer().read(s_system);
}

void NetworkChangeMonitor::report(int reachability, int medium) {
    const std::pair<int, int> event{reachability, medium};
    if (m_last == event) {
        return;
    }
    // Stored before the signal goes out, so a slot that asks for the reachability already gets the
    // new one.
    m_last = event;
    Q_EMIT networkChanged();
}

void NetworkChangeMonitor::attachBackend() {
    if (!QNetworkInformation::loadDefaultBackend() || !QNetworkInformation::instance()) {
        qCInfo(lcNetworkChanges) << "no network information backend; network changes not seen";
        return;
    }
    QNetworkInformation *info = QNetworkInformation::instance();
    m_hasBackend = true;
    // The state found at attach time becomes the baseline without a signal; only a later departure
    // from it is announced.
    m_last = std::pair<int, int>{int(info->reachability()), int(info->transportMedium())};
    // Reads both values afresh whichever signal fired, so a second signal for the same change
    // finds an equal pair and is dropped.
    const auto forward = [this, info] {
        report(int(info->reachability()), int(info->transportMedium()));
    };
    connect(info, &QNetworkInformation::reachabilityChanged, this, forward);
    connect(info, &QNetworkInformation::transportMediumChanged, this, forward);
    qCDebug(lcNetworkChanges) << "watching network changes through" << info->backendName();
}
