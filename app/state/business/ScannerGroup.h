#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace business {

// The remote phone-scanner link the sale editor may leave open. The request itself
// comes with the scanner link; the panel navigation ends it here.
class ScannerGroup {
    Q_DISABLE_COPY_MOVE(ScannerGroup)

public:
    ScannerGroup() = default;

    // The id of the open phone-scanner request, given by the server.
    const std::optional<QString> &scanRequestId() const { return m_scanRequestId; }
    void setScanRequestId(std::optional<QString> id) { m_scanRequestId = std::move(id); }

    // Ends the open scanner request on the server and forgets it; nothing without one.
    void closeScan();
    // Stops hearing scanner results on the shared connection.
    void stopListening();

private:
    std::optional<QString> m_scanRequestId;
};

}  // namespace business
