#pragma once

#include <memory>

#include "runner/plugins/updater/InstallerServices.h"

namespace engine {
class PluginRegistrar;
}

namespace runner {

// The self-updater's system side:
//   "verifyInstaller" {path, publisher}          -> {signer}, or error "untrusted"/"unsupported"
//   "startInstaller" {path, arguments}           -> {}, or error "start_failed" {systemError}
//   "startInstallerElevated" {path, arguments}   -> {}, or error "start_failed" {systemError}
void registerUpdaterPlugin(
    engine::PluginRegistrar *registrar,
    std::shared_ptr<InstallerServices> services = InstallerServices::create());

}  // namespace runner
