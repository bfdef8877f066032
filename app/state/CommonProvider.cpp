#include "state/CommonProvider.h"

#include "core/connectivity/HostResolver.h"

// Each concern lives in state/common/; the provider hands its operations on.

CommonProvider::CommonProvider(QObject *parent)
    : QObject(parent),
      m_services(*this),
      m_switches(m_services),
      m_accounts(m_services),
      m_looks(m_services),
      m_support(m_services),
      m_health(m_services),
      m_connection(m_services) {}

CommonProvider::~CommonProvider() = default;

void CommonProvider::setHostResolver(std::unique_ptr<HostResolver> resolver) {
    m_connection.setHostResolver(std::move(resolver));
}

void CommonProvider::getpossetting(QObject *context, Completion<bool> done) {
    m_switches.getpossetting(context, std::move(done));
}

void CommonProvider::togglePermission(qint64 permissionId, bool on) {
    m_switches.togglePermission(permissionId, on);
}

void CommonProvider::pos_settingsupdate(QObject *context, Completion<bool> done) {
    m_switches.pos_settingsupdate(context, std::move(done));
}

void CommonProvider::getpayment_method_list(QObject *context, Completion<bool> done) {
    m_accounts.getpayment_method_list(context, std::move(done));
}

void CommonProvider::getpayment_methods(QObject *context, Completion<bool> done) {
    m_accounts.getpayment_methods(context, std::move(done));
}

void CommonProvider::setPaymentAccountDefault(const PaymentMethodResult &account, QObject *context,
                                              Completion<bool> done) {
    m_accounts.setPaymentAccountDefault(account, context, std::move(done));
}

void CommonProvider::addBankAccount(const BankAccountForm &form, QObject *context,
                                    Completion<std::optional<PaymentMethodResult>> done) {
    m_accounts.addBankAccount(form, context, std::move(done));
}

void CommonProvider::updateBankAccount(const BankAccountForm &form,
                                       const PaymentMethodResult &account, QObject *context,
                                       Completion<std::optional<PaymentMethodResult>> done) {
    m_accounts.updateBankAccount(form, account, context, std::move(done));
}

void CommonProvider::SupportTopicList(QObject *context, Completion<> done) {
    m_support.SupportTopicList(context, std::move(done));
}

void CommonProvider::SupportTicket(const QString &businessId, QObject *context,
                                   const QString &topic, Completion<> done) {
    m_support.SupportTicket(businessId, context, topic, std::move(done));
}

void CommonProvider::getserverhealth(QObject *context, Completion<> done) {
    m_health.getserverhealth(context, std::move(done));
}

void CommonProvider::loadInfo(QObject *context, Completion<> done) {
    m_health.loadInfo(context, std::move(done));
}

void CommonProvider::CheckUserConnection(QObject *context, Completion<bool> done) {
    m_connection.CheckUserConnection(context, std::move(done));
}
