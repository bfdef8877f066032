#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "core/container/ProviderContainer.h"
#include "models/MyBusinessModel.h"

// The business state. For now it holds the current business and the remote-scanner
// request the bill editor may leave open; the business list, the wizard and the
// realtime bill updates come with the business state itself.
class AddBusinesProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddBusinesProvider)
public:
    AddBusinesProvider() = default;

    const std::optional<MybusinessDatum> &selectedBusiness() const { return m_selectedBusiness; }
    void setSelectedBusiness(std::optional<MybusinessDatum> business);

    // The id of the open phone-scanner request, given by the server.
    const std::optional<QString> &scanRequestId() const { return m_scanRequestId; }
    void setScanRequestId(std::optional<QString> id) { m_scanRequestId = std::move(id); }

    // Ends the open scanner request on the server and forgets it; nothing without one.
    void closeScan();
    // Stops hearing scanner results on the shared connection.
    void stopListening();

Q_SIGNALS:
    void changed();

private:
    std::optional<MybusinessDatum> m_selectedBusiness;
    std::optional<QString> m_scanRequestId;
};

inline const Provider<AddBusinesProvider> addBusinesProvider{"addBusinesProvider"};
