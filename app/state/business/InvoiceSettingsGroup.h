#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "core/async/Completion.h"
#include "core/async/RequestSequence.h"
#include "core/gateway/ApiReply.h"
#include "models/CoinHistoryListModel.h"
#include "models/InvoiceSettingModel.h"
#include "models/LicenseTypeModel.h"
#include "models/rules/JsonInstances.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// The business's invoice settings, the legal registration types and the saving of its
// registration numbers, and the user's reward-coin history.
class InvoiceSettingsGroup {
    Q_DISABLE_COPY_MOVE(InvoiceSettingsGroup)

public:
    using Json = nlohmann::ordered_json;

    InvoiceSettingsGroup(AddBusinesProvider &owner, BusinessServices &services)
        : m_owner(owner), m_services(services) {}

    bool invoiceSettingsLoading() const { return m_invoiceSettingsLoading; }
    const std::optional<InvoiceSettingModel> &invoiceSetting() const { return m_invoiceSetting; }
    const std::optional<LicenseTypeModel> &licenseTypes() const { return m_licenseTypes; }
    const QList<LicenseTypeDatum> &licenseTypeList() const { return m_licenseTypeList; }
    bool coinHistoryLoading() const { return m_coinHistoryLoading; }
    const std::optional<CoinHistoryListModel> &coinHistory() const { return m_coinHistory; }
    const QList<CoinHistoryResult> &coinHistoryList() const { return m_coinHistoryList; }

    // done gets whether they were read; a refusal shows its message in a snack bar on context.
    void getinvoiceSettings(const QString &businessId, QObject *context,
                            const QString &is_gst_bill = QStringLiteral("1"),
                            Completion<bool> done = {});
    // Saves the invoice setup's map under the loading dialog; done gets whether it was saved.
    void invoiceSettings(QObject *context, const Json &settings, Completion<bool> done = {});
    // The registration types, under the loading dialog; done gets whether they were read.
    void getLicensesList(QObject *context, Completion<bool> done = {});
    // licenses: [{license_type_id, license_number}]; done gets whether it was accepted.
    void licensesUpsert(const QString &businessId, QObject *context, const Json &licenses,
                        Completion<bool> done = {});
    // Page 1 of the coin history; done gets whether it was read.
    void getcoin_history(bool onlyCount, QObject *context = nullptr, Completion<bool> done = {});

    // The business left (or the session): its invoice settings and the account's coins go;
    // their loads under way are outdated.
    void leaveInvoiceSettings();

private:
    // How the two saves and the types load end a reply that is not accepted.
    void refused(const ApiReply &reply, const QString &fallback) const;

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    bool m_invoiceSettingsLoading = false;
    std::optional<InvoiceSettingModel> m_invoiceSetting;
    std::optional<LicenseTypeModel> m_licenseTypes;
    QList<LicenseTypeDatum> m_licenseTypeList;
    bool m_coinHistoryLoading = false;
    std::optional<CoinHistoryListModel> m_coinHistory;
    QList<CoinHistoryResult> m_coinHistoryList;
    RequestSequence m_invoiceSettingsSeq;
    RequestSequence m_licenseTypesSeq;
    RequestSequence m_coinHistorySeq;
};

}  // namespace business
