/*
 * Keeps the last accepted health reply and the platform's package details for screens to read. A
 * health reply replaces the kept one only when it belongs to the newest request and reports OK, so
 * a failed refresh leaves the earlier reading in place.
 */
#pragma once

#include <QObject>

#include <optional>

#include <nlohmann/json.hpp>

#include "core/async/Completion.h"
#include "core/async/RequestSequence.h"
#include "core/shell/PackageInfo.h"

namespace common {

class CommonServices;

// The server-health reading and the package information.
class ServerHealthState final {
    Q_DISABLE_COPY_MOVE(ServerHealthState)

public:
    explicit ServerHealthState(CommonServices &services) : m_services(services) {}

    bool isHealthLoading() const { return m_isHealthLoading; }
    const std::optional<nlohmann::ordered_json> &serverHealth() const { return m_serverHealth; }
    void getserverhealth(QObject *context, Completion<> done);

    const std::optional<PackageInfo> &packageInfo() const { return m_packageInfo; }
    // Fills packageInfo before returning; only done goes through the services' later().
    void loadInfo(QObject *context, Completion<> done);

private:
    CommonServices &m_services;
    // True from the start, so a screen reads as loading before its first request.
    bool m_isHealthLoading = true;
    RequestSequence m_healthSeq;
    std::optional<nlohmann::ordered_json> m_serverHealth;
    std::optional<PackageInfo> m_packageInfo;
};

}  // namespace common
