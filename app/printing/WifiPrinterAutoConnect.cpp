#include "printing/WifiPrinterAutoConnect.h"

#include <QLoggingCategory>

#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcWifiPrinter, "tandiro.printing.wifi")

namespace {
const Provider<bool> watcherStarted{"wifiPrinterAutoConnect", [] { return new bool(false); }};

bool &startedFlag() {
    return *appContainer().read(watcherStarted);
}
}  // namespace

void WifiPrinterAutoConnect::start() {
    if (startedFlag()) {
        return;
    }
    startedFlag() = true;
    const QString type =
        PrefStore::getString(QStringLiteral("saved_printer_type")).value_or(QString());
    const QString ip = PrefStore::getString(QStringLiteral("saved_printer_ip")).value_or(QString());
    const QString name =
        PrefStore::getString(QStringLiteral("saved_printer_name")).value_or(QString());
    qCInfo(lcWifiPrinter) << "printer watcher is a stand-in; saved printer:" << type << ip << name;
}

bool WifiPrinterAutoConnect::started() {
    return startedFlag();
}
