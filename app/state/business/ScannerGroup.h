#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "models/rules/JsonInstances.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// The server's answer to opening a phone scan.
struct ScanOpenResult {
    bool ok = false;
    QString message;
};

// The remote phone-scanner link: the sale editor asks the server to open a scan on the
// user's phone, the phone's codes come back as prodoct_scan_result events for the open
// request, and the panel navigation ends it when the editor's page goes. Also the scan
// of a code into a field through the camera scanner page.
class ScannerGroup {
    Q_DISABLE_COPY_MOVE(ScannerGroup)

public:
    using Json = nlohmann::ordered_json;
    // Pushes the camera code scanner over context; done gets its text, or nothing.
    using CodeScannerPage = std::function<void(QObject *context, Completion<QVariant> done)>;

    ScannerGroup(AddBusinesProvider &owner, BusinessServices &services);

    // The id of the open phone-scanner request, given by the server.
    const std::optional<QString> &scanRequestId() const { return m_scanRequestId; }
    // Takes a request as open without asking the server (a request opened elsewhere).
    void setScanRequestId(std::optional<QString> id) { m_scanRequestId = std::move(id); }

    // Asks the server to open a scan on the phone. A request still open is closed first,
    // so the phone never keeps scanning for one this desktop forgot. done gets the
    // server's answer; an answer that comes after the opening was closed or replaced
    // closes the request it opened and gets false.
    void openProductScan(qint64 businessId, qint64 userId, QObject *context,
                         Completion<ScanOpenResult> done = {});
    // The one subscription to scan results: each result of the open request reaches
    // onResult whole; results of any other request, or while none is open, are dropped.
    // Ends with context, else with stopListening or the next call.
    void listenScanResult(QObject *context, std::function<void(const Json &result)> onResult);
    // Ends the open scanner request on the server and forgets it; nothing without one.
    void closeScan();
    // Stops hearing scanner results on the shared connection.
    void stopListening();

    // Opens the camera code scanner over context and hands a code it read to setText
    // (not "-1", not empty), while context lives; done once the scanner closed.
    void scanQR(std::function<void(const QString &)> setText, QObject *context,
                Completion<> done = {});
    void setCodeScannerPage(CodeScannerPage page) { m_codeScannerPage = std::move(page); }

private:
    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    std::optional<QString> m_scanRequestId;
    // Counts openings and closings: an answer to an opening that is no longer the
    // latest belongs to a request nobody waits for.
    quint64 m_scanOpenSeq = 0;
    CodeScannerPage m_codeScannerPage;
};

}  // namespace business
