#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

#include <nlohmann/json.hpp>

#include "core/async/Completion.h"
#include "core/gateway/WriteOnce.h"
#include "models/PaymentMethodModel.h"
#include "state/BankAccountForm.h"

namespace common {

class CommonServices;

// The payment accounts of the current business: every method, the bank accounts, the
// default choice per kind and saving a bank account.
class PaymentAccountsState final {
    Q_DISABLE_COPY_MOVE(PaymentAccountsState)

public:
    explicit PaymentAccountsState(CommonServices &services) : m_services(services) {}

    const std::optional<PaymentMethodModel> &paymentMethodModel() const {
        return m_paymentMethodModel;
    }
    const QList<PaymentMethodResult> &paymentMethods() const { return m_paymentMethods; }
    const QList<PaymentMethodResult> &bankAccounts() const { return m_bankAccounts; }
    bool isPaymentLoading() const { return m_isPaymentLoading; }
    bool isMethodListLoading() const { return m_isMethodListLoading; }
    bool isAccountSaving() const { return m_isAccountSaving; }
    const QSet<QString> &busyAccountIds() const { return m_busyAccountIds; }

    void getpayment_method_list(QObject *context, Completion<bool> done);
    QList<PaymentMethodResult> accountsByMethod(qint64 paymentMethodId) const;
    void getpayment_methods(QObject *context, Completion<bool> done);
    bool isPaymentBusy(const std::optional<QString> &accountId) const;
    bool isPaymentBusy(const std::optional<qint64> &accountId) const;
    void setPaymentAccountDefault(const PaymentMethodResult &account, QObject *context,
                                  Completion<bool> done);
    void addBankAccount(const BankAccountForm &form, QObject *context,
                        Completion<std::optional<PaymentMethodResult>> done);
    void updateBankAccount(const BankAccountForm &form, const PaymentMethodResult &account,
                           QObject *context, Completion<std::optional<PaymentMethodResult>> done);

private:
    // Chained steps inside the provider pass a done without a context, so busy and saving
    // flags clear whatever became of the screen; context only shows the snack bars.
    void loadBankAccounts(QObject *context, Completion<bool> done);
    // savedText is shown on success when the reply carries no message of its own.
    static int accountMatches(const QList<PaymentMethodResult> &accounts,
                              const nlohmann::ordered_json &sent);
    WriteOnce::Check accountCheck(const nlohmann::ordered_json &sent, int heldBefore);
    void saveBankAccount(nlohmann::ordered_json fields, const QString &savedText, QObject *context,
                         Completion<std::optional<PaymentMethodResult>> done);

    CommonServices &m_services;
    std::optional<PaymentMethodModel> m_paymentMethodModel;
    QList<PaymentMethodResult> m_paymentMethods;
    QList<PaymentMethodResult> m_bankAccounts;
    bool m_isPaymentLoading = true;
    bool m_isMethodListLoading = false;
    bool m_isAccountSaving = false;
    QSet<QString> m_busyAccountIds;
    WriteOnce m_accountWrite{QStringLiteral("account save"), QStringLiteral("account"),
                             QStringLiteral("Save")};
    std::optional<qint64> m_accountWriteBusiness;
};

}  // namespace common
