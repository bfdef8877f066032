/*
 * Holds the switches twice: the model as received and a list that local flips change. Reads by id
 * use the list, so a flip shows at once, before pos_settingsupdate has sent it; the next
 * successful load overwrites both.
 */
#pragma once

#include <QList>
#include <QObject>

#include <optional>

#include "core/async/Completion.h"
#include "models/PosSettingModel.h"

namespace common {

class CommonServices;

// The point-of-sale switches of the current business.
class SwitchesState final {
    Q_DISABLE_COPY_MOVE(SwitchesState)

public:
    explicit SwitchesState(CommonServices &services) : m_services(services) {}

    const QList<PosSettingDatum> &permissions() const { return m_permissions; }
    const std::optional<PosSettingModel> &posSettingModel() const { return m_posSettingModel; }
    bool isPosSettingLoading() const { return m_isPosSettingLoading; }
    bool isPermissionIdOn(qint64 permissionId, bool defaultValue) const;

    void getpossetting(QObject *context, Completion<bool> done);
    void togglePermission(qint64 permissionId, bool on);
    void pos_settingsupdate(QObject *context, Completion<bool> done);

private:
    CommonServices &m_services;
    QList<PosSettingDatum> m_permissions;
    std::optional<PosSettingModel> m_posSettingModel;
    // Starts true, so an empty list before the first load can be told from a business without
    // switches.
    bool m_isPosSettingLoading = true;
};

}  // namespace common
