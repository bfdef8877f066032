/*
 * Tests for internet access by resolving the probe host's name, and turns a failed test into a
 * no-internet sheet with Retry. runWhenOnline makes the first check and goes to offerRetry when it
 * fails; a successful Retry goes back to runWhenOnline, which checks afresh and may open a new
 * sheet. The caller's done travels through these rounds, and a state shared by each sheet's
 * callbacks keeps one sheet from settling it twice.
 */
#include "state/common/ConnectionChecks.h"

#include <QHostAddress>
#include <QHostInfo>

#include "core/connectivity/HostResolver.h"
#include "core/connectivity/ProbeHost.h"
#include "state/common/CommonServices.h"

namespace common {

namespace {

bool reached(const QHostInfo &info) {
    if (info.error() != QHostInfo::NoError) {
        return false;
    }
    // A lookup without error can still bring no usable address: an empty list, or one of null
    // addresses, counts as not reached.
    for (const QHostAddress &address : info.addresses()) {
        if (!address.isNull()) {
            return true;
        }
    }
    return false;
}

}  // namespace

ConnectionChecks::ConnectionChecks(CommonServices &services) : m_services(services) {}

ConnectionChecks::~ConnectionChecks() = default;

void ConnectionChecks::setHostResolver(std::unique_ptr<HostResolver> resolver) {
    m_resolver = std::move(resolver);
}

HostResolver &ConnectionChecks::resolver() {
    if (!m_resolver) {
        m_resolver = HostResolver::makeSystem();
    }
    return *m_resolver;
}

void ConnectionChecks::listenForConnectivityChanges() {
    if (!m_networkChanges) {
        m_networkChanges = NetworkChangeMonitor::system();
    }
    // Call this once per monitor: each call adds a connection, so after two calls one change would
    // notify twice.
    QObject::connect(m_networkChanges, &NetworkChangeMonitor::networkChanged, m_services.owner(),
                     [this] { m_services.notify(); });
}

void ConnectionChecks::checkConnection(Completion<bool> done) {
    // Guarded by the provider: an answer after it has gone finds nobody to tell.
    resolver().lookupHost(ProbeHost::name(),
                          [done = Completion<bool>(m_services.owner(), std::move(done))](
                              const QHostInfo &info) { done(reached(info)); });
}

void ConnectionChecks::CheckUserConnection(QObject *context, Completion<bool> done) {
    // The screen guards done here, whereas runWhenOnline leaves that to its caller.
    checkConnection(Completion<bool>(context, std::move(done)));
}

void ConnectionChecks::runWhenOnline(QObject *context, Completion<bool> done) {
    const QPointer<QObject> screen(context);
    // The QPointer is null both when no screen was given and when the screen has gone. hadScreen
    // tells them apart: the first still gets the sheet, the second ends with false.
    const bool hadScreen = context != nullptr;
    checkConnection([this, screen, hadScreen, done = std::move(done)](bool online) {
        if (online) {
            done(true);
        } else if (hadScreen && !screen) {
            done(false);  // nothing left to show the sheet over
        } else {
            offerRetry(screen.data(), done);
        }
    });
}

void ConnectionChecks::offerRetry(QObject *context, Completion<bool> done) {
    struct State {
        bool settled = false;  // the caller's outcome is decided
        bool checking = false;
        std::function<void()> closeSheet;
    };
    // Shared ownership, because the callbacks below run after this method has returned.
    const auto state = std::make_shared<State>();
    const QPointer<QObject> screen(context);
    const bool hadScreen = context != nullptr;

    const Completion<> closed([state, done] {
        if (!state->settled) {
            state->settled = true;
            done(false);
        }
    });
    Screens::RetryHandler retry = [this, state, screen, hadScreen, done] {
        // Taps during a running check are ignored, so one sheet has one check and one loading
        // dialog at a time.
        if (state->settled || state->checking) {
            return;
        }
        state->checking = true;
        const std::function<void()> closeLoading = m_services.openLoading(screen.data());
        checkConnection([this, state, screen, hadScreen, done, closeLoading](bool online) {
            state->checking = false;
            closeLoading();
            if (state->settled) {
                return;  // the sheet went while the check ran
            }
            if (hadScreen && !screen) {
                state->settled = true;
                if (state->closeSheet) {
                    state->closeSheet();
                }
                done(false);
                return;
            }
            // settled stays false here, so the sheet stays up and the next tap checks again.
            if (!online) {
                m_services.snackBar(screen.data(), QStringLiteral("Still no internet connection"));
                return;
            }
            // Set before the sheet is closed: closing it runs closed, which would otherwise report
            // false to a caller who is online.
            state->settled = true;
            if (state->closeSheet) {
                state->closeSheet();
            }
            // The first caller gets the outcome of this new attempt.
            runWhenOnline(screen.data(), done);
        });
    };

    const Screens &screens = m_services.screens();
    if (screens.openNoInternetSheet) {
        state->closeSheet = screens.openNoInternetSheet(context, std::move(retry), closed);
    }
    // No closer means no sheet was shown, so the caller hears false now. If closed has already
    // run, settled makes this second call do nothing.
    if (!state->closeSheet) {
        closed();
    }
}

}  // namespace common
