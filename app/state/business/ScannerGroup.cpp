#include "state/business/ScannerGroup.h"

#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"

namespace business {

void ScannerGroup::closeScan() {
    if (!m_scanRequestId) {
        return;
    }
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["request_id"] = m_scanRequestId->toStdString();
    SocketManager::instance().socket()->emitEvent(QStringLiteral("prodoct_scan_close"),
                                                  nlohmann::ordered_json::array({payload}));
    m_scanRequestId.reset();
}

void ScannerGroup::stopListening() {
    SocketManager::instance().socket()->off(QStringLiteral("prodoct_scan_result"));
}

}  // namespace business
