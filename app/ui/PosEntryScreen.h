#pragma once

#include <QtGlobal>

#include <functional>
#include <map>

class QWidget;

// The screens the point of sale can open on directly, by sub-module id (10 the new-sale
// host, 8 the catalogue list, 15 the party list), and the dashboard every other case
// opens. Their owners replace the placeholder pages as they are built.
struct PosEntryScreens {
    std::map<qint64, std::function<QWidget *()>> posSubModuleScreens;
    std::function<QWidget *()> dashboard;  // NewInvoiceDashboard as a root page
};
PosEntryScreens &posEntryScreens();

// The screen the point of sale opens on for the business, from this device's rights.
QWidget *resolvePosEntryScreen(qint64 businessId);
