/*
 * Loads the switches of the current business, lets them be flipped locally and sends them back in
 * bulk. Loading fills both the model and a working list; flipping changes only the list, and
 * nothing reaches the server until the update is sent. An accepted update shows a message, may
 * close the settings page and passes the device id on to the permission update.
 */
#include "state/common/SwitchesState.h"

#include <QPointer>

#include "core/gateway/ApiEndPoints.h"
#include "core/preferences/PrefUtils.h"
#include "state/common/CommonServices.h"

using nlohmann::ordered_json;

namespace common {

// The first entry with the id decides. An id not in the list gives defaultValue, which is also the
// answer for each id before the first load.
bool SwitchesState::isPermissionIdOn(qint64 permissionId, bool defaultValue) const {
    for (const PosSettingDatum &setting : m_permissions) {
        if (setting.permission_id == permissionId) {
            return setting.isOn();
        }
    }
    return defaultValue;
}

void SwitchesState::getpossetting(QObject *context, Completion<bool> done) {
    m_isPosSettingLoading = true;
    m_services.notify();
    Reply reply = m_services.onModelReply<PosSettingModel>(
        "switches", [](const ApiReply &answer) { return answer.isTrue("success"); },
        [this](const PosSettingModel &model) {
            m_posSettingModel = model;
            // The working copy that togglePermission edits; the model beside it keeps the values
            // as they were received.
            m_permissions = model.data;
        },
        [this] { m_isPosSettingLoading = false; }, Completion<bool>(context, std::move(done)));
    m_services.sendForBusiness(
        QStringLiteral("possetting Api"), HttpMethod::get,
        [](qint64 business) -> BusinessRequest {
            return {ordered_json::object(), ApiEndPoints::possetting(business)};
        },
        std::move(reply));
}

void SwitchesState::togglePermission(qint64 permissionId, bool on) {
    for (PosSettingDatum &setting : m_permissions) {
        if (setting.permission_id == permissionId) {
            // The status is 1 for on and 2 for off, not 0. An id that is not listed changes
            // nothing and does not notify.
            setting.status = on ? 1 : 2;
            m_services.notify();
            return;
        }
    }
}

void SwitchesState::pos_settingsupdate(QObject *context, Completion<bool> done) {
    // The returned function closes the loading display and is handed to onReply below as its own
    // step, apart from judging the answer.
    const std::function<void()> closeLoading = m_services.openLoading(context);
    m_services.notify();
    const std::optional<QString> deviceId = PrefUtils::getdeviceId();

    const QPointer<QObject> screen(context);
    // Tells a call made without a screen, which may still close the page, from one whose screen
    // has gone, which must not.
    const bool hadScreen = context != nullptr;
    auto take = [this, screen, hadScreen, deviceId](const ApiReply &answer) {
        QObject *shownOn = screen.data();
        if (answer.isTrue("success")) {
            m_services.snackBar(shownOn,
                                messageOr(answer, QStringLiteral("Success update settings")));
            // The page is closed only while the screen that asked is still there.
            const Screens &screens = m_services.screens();
            if (screens.closeSettingsPage && (!hadScreen || screen)) {
                screens.closeSettingsPage(shownOn);
            }
            // Without a device id the field is sent as JSON null instead of being left out.
            m_services.updatePermission(ordered_json{
                {"device_id", deviceId ? ordered_json(utf8(*deviceId)) : ordered_json()}});
            return true;
        }
        if (answer.kind == ApiReply::Kind::Absent || answer.isObject()) {
            m_services.snackBar(shownOn,
                                messageOr(answer, QStringLiteral("Failed to update settings")));
        }
        // Any other reply (the empty text, a body that is no object) shows nothing.
        return false;
    };

    m_services.sendForBusiness(
        QStringLiteral("pos_settingsupdate Api"), HttpMethod::put,
        [this](qint64 business) -> BusinessRequest {
            ordered_json switches = ordered_json::array();
            // Sends the whole list, not just the flipped switches. It is read when this callback
            // runs, since the business id arrives only here.
            for (const PosSettingDatum &setting : m_permissions) {
                // Whatever isOn() does not count as on goes out as 2, so the body carries no
                // status other than 1 or 2.
                switches.push_back({{"permission_id", optionalJson(setting.permission_id)},
                                    {"status", setting.isOn() ? 1 : 2}});
            }
            const ordered_json body{{"business_id", business},
                                    {"permissions", std::move(switches)}};
            return {body, QStringLiteral("pos_settings/bulk")};
        },
        m_services.onReply(std::move(take), closeLoading,
                           Completion<bool>(context, std::move(done))));
}

}  // namespace common
