/*
 * Fills the sale editor's scan hooks with the camera view, beep, vibration and user id. Nothing is
 * opened at install time; each lambda does its work when the editor calls it.
 */
#include "boot/SaleScanWiring.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <memory>

#include "billing/SaleScanHooks.h"
#include "core/container/ProviderContainer.h"
#include "engine/LogCategory.h"
#include "home/scanner/Haptics.h"
#include "home/scanner/MediaDevices.h"
#include "home/scanner/ScanBoxCameraView.h"
#include "link/ChatUserListProvider.h"

TANDIRO_LOGGING_CATEGORY(lcSaleScanWiring, "tandiro.billing.scan")

void installSaleScanWiring() {
    SaleScanHooks &hooks = saleScanHooks();
    hooks.cameraView = [](QWidget *parent, std::function<void(const QString &)> onCode) {
        return new ScanBoxCameraView(std::move(onCode), parent);
    };
    hooks.loadBeep = [](QObject *owner, const QString &path) -> std::function<void()> {
        // A missing file is known before the media module is loaded for it.
        if (!QFileInfo::exists(path)) {
            // An empty function means there is no sound to play; a missing media backend and a
            // beep that fails to open end the same way.
            return {};
        }
        MediaBackend *media = MediaDevices::backend();
        if (media == nullptr) {
            return {};
        }
        std::shared_ptr<ScanBeep> beep = media->openBeep(owner, path, [](const QString &text) {
            qCDebug(lcSaleScanWiring).noquote() << "Beep play error:" << text;
        });
        if (!beep) {
            return {};
        }
        // The returned function shares ownership of the beep, so the sound stays loaded as long as
        // the caller keeps the function.
        return [beep] { beep->play(); };
    };
    hooks.mediumImpact = [] { Haptics::mediumImpact(); };
    hooks.userId = [] { return appContainer().read(chatUserListProvider)->userId(); };
}
