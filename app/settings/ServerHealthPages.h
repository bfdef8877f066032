#pragma once

#include "settings/ServerHealthBlocks.h"

// The dashboard's eight pages, each built from the kept reply (an empty object when none).
namespace healthpages {

QWidget *buildOverviewPage(const rules::Json &data, bool hasReply, const HealthPalette &palette);
QWidget *buildCpuPage(const rules::Json &data, const HealthPalette &palette);
QWidget *buildMemoryPage(const rules::Json &data, const HealthPalette &palette);
QWidget *buildStoragePage(const rules::Json &data, const HealthPalette &palette);
QWidget *buildNetworkPage(const rules::Json &data, const HealthPalette &palette);
QWidget *buildThermalPage(const rules::Json &data, const HealthPalette &palette);
QWidget *buildServicesPage(const rules::Json &data, const HealthPalette &palette);
QWidget *buildProcessesPage(const rules::Json &data, const HealthPalette &palette);

}  // namespace healthpages
