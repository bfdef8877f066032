#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "models/rules/JsonInstances.h"

#include "core/async/Completion.h"
#include "core/connectivity/NetworkChangeMonitor.h"
#include "core/container/ProviderContainer.h"
#include "core/shell/PackageInfo.h"
#include "core/theme/ThemeData.h"
#include "models/PaymentMethodModel.h"
#include "models/PosSettingModel.h"
#include "models/SupportTopicListModel.h"
#include "state/BankAccountForm.h"
#include "state/common/CommonScreens.h"
#include "state/common/CommonServices.h"
#include "state/common/ConnectionChecks.h"
#include "state/common/PaymentAccountsState.h"
#include "state/common/ServerHealthState.h"
#include "state/common/SupportState.h"
#include "state/common/SwitchesState.h"
#include "state/common/ThemeLanguageState.h"

class HostResolver;

// The app-wide settings: the point-of-sale switches and the payment accounts of the
// current business, the support topics and ticket form, the server-health reading,
// language, theme, two profile-editor flags, package information and the connection
// checks that screens run before a server call. Made once by the container and kept
// for the whole run.
//
// Every server operation follows the Completion rule: `done` runs once, after the
// state above has been updated and changed() emitted, unless `context` has gone.
// Where an operation shows something (a snack bar, the loading dialog) it shows it
// over `context`.
class CommonProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommonProvider)

public:
    // What the provider shows; the widgets layer fills it in (CommonProviderScreens).
    using Screens = common::Screens;

    explicit CommonProvider(QObject *parent = nullptr);
    ~CommonProvider() override;

    void setScreens(Screens screens) { m_services.setScreens(std::move(screens)); }
    // The business_id of the current business, or none while there is none; every
    // switches and payment-account request is scoped by it. Without a business such
    // a request is not sent and ends as one that got no reply.
    void setCurrentBusinessIdSource(std::function<std::optional<qint64>()> source) {
        m_services.setCurrentBusinessIdSource(std::move(source));
    }
    // Applies a permission update for a device ({device_id}); called after the
    // server accepted the switches, so that the device's rights are reloaded.
    void setPermissionUpdateHandler(std::function<void(const nlohmann::ordered_json &)> handler) {
        m_services.setPermissionUpdateHandler(std::move(handler));
    }
    // The resolver of the connection checks (the system's by default).
    void setHostResolver(std::unique_ptr<HostResolver> resolver);
    // Where listenForConnectivityChanges listens (the system's monitor by default).
    void setNetworkChangeMonitor(NetworkChangeMonitor *monitor) {
        m_connection.setNetworkChangeMonitor(monitor);
    }

    // --- Point-of-sale switches

    const QList<PosSettingDatum> &permissions() const { return m_switches.permissions(); }
    const std::optional<PosSettingModel> &posSettingModel() const {
        return m_switches.posSettingModel();
    }
    bool isPosSettingLoading() const { return m_switches.isPosSettingLoading(); }

    // On when status, else default_status, is the number 1.
    bool isPermissionOn(const PosSettingDatum &setting) const { return setting.isOn(); }
    // The first switch with that id; defaultValue when the business has none.
    bool isPermissionIdOn(qint64 permissionId, bool defaultValue = true) const {
        return m_switches.isPermissionIdOn(permissionId, defaultValue);
    }

    // Loads the switches of the current business; true when they were loaded.
    void getpossetting(QObject *context = nullptr, Completion<bool> done = {});
    // Turns the first switch with that id on (status 1) or off (2), locally only.
    // Nothing happens, and nothing is notified, when no switch has the id.
    void togglePermission(qint64 permissionId, bool on);
    // Sends every switch in one request, under the loading dialog; on success closes
    // the settings page and has this device's rights reloaded. True when accepted.
    void pos_settingsupdate(QObject *context, Completion<bool> done = {});

    // --- Payment accounts

    const std::optional<PaymentMethodModel> &paymentMethodModel() const {
        return m_accounts.paymentMethodModel();
    }
    const QList<PaymentMethodResult> &paymentMethods() const { return m_accounts.paymentMethods(); }
    const QList<PaymentMethodResult> &bankAccounts() const { return m_accounts.bankAccounts(); }
    bool isPaymentLoading() const { return m_accounts.isPaymentLoading(); }
    bool isMethodListLoading() const { return m_accounts.isMethodListLoading(); }
    bool isAccountSaving() const { return m_accounts.isAccountSaving(); }
    const QSet<QString> &busyAccountIds() const { return m_accounts.busyAccountIds(); }

    // Every account of the business; true when the list was loaded.
    void getpayment_method_list(QObject *context = nullptr, Completion<bool> done = {});
    // The loaded accounts of one kind (PaymentMethodResult::kUpi, ...), in list order.
    QList<PaymentMethodResult> accountsByMethod(qint64 paymentMethodId) const {
        return m_accounts.accountsByMethod(paymentMethodId);
    }
    // The bank accounts; a refusal shows its message. True when the list was loaded.
    void getpayment_methods(QObject *context, Completion<bool> done = {});
    // Whether the account's default choice is being sent; false for none.
    bool isPaymentBusy(const std::optional<QString> &accountId) const {
        return m_accounts.isPaymentBusy(accountId);
    }
    bool isPaymentBusy(const std::optional<qint64> &accountId) const {
        return m_accounts.isPaymentBusy(accountId);
    }
    // Makes the account its kind's default and, on success, reloads the bank
    // accounts before the account stops being busy. An account without an id answers
    // false without a request.
    void setPaymentAccountDefault(const PaymentMethodResult &account, QObject *context,
                                  Completion<bool> done = {});
    // Save a bank account; done gets the saved account (an empty one when the reply
    // did not describe it), after the bank accounts were reloaded, or none when the
    // server refused or the request failed.
    void addBankAccount(const BankAccountForm &form, QObject *context,
                        Completion<std::optional<PaymentMethodResult>> done = {});
    void updateBankAccount(const BankAccountForm &form, const PaymentMethodResult &account,
                           QObject *context,
                           Completion<std::optional<PaymentMethodResult>> done = {});

    // --- Language, theme, profile editor

    const QString &appLocale() const { return m_looks.appLocale(); }
    void setAppLocale(const QString &locale) { m_looks.setAppLocale(locale); }
    const ThemeData &currentTheme() const { return m_looks.currentTheme(); }
    void setCurrentTheme(const ThemeData &theme) { m_looks.setCurrentTheme(theme); }
    bool isNameEditing() const { return m_looks.isNameEditing(); }
    void setIsNameEditing(bool editing) { m_looks.setIsNameEditing(editing); }
    // The same flag under the name the profile screens use.
    bool ismobileproname() const { return m_looks.isNameEditing(); }
    void setIsmobileproname(bool editing) { m_looks.setIsNameEditing(editing); }
    bool ismobileproabout() const { return m_looks.ismobileproabout(); }
    void setIsmobileproabout(bool editing) { m_looks.setIsmobileproabout(editing); }

    // --- Support

    // The texts of the ticket form's two fields; the support screen keeps them in
    // step with its fields. Setting them notifies nobody.
    const QString &subjectController() const { return m_support.subjectController(); }
    void setSubjectController(const QString &text) { m_support.setSubjectController(text); }
    const QString &descriptionController() const { return m_support.descriptionController(); }
    void setDescriptionController(const QString &text) { m_support.setDescriptionController(text); }

    const std::optional<SupportTopicListModel> &supportTopicModel() const {
        return m_support.supportTopicModel();
    }
    const QList<Topic> &topics() const { return m_support.topics(); }
    bool isTicketSending() const { return m_support.isTicketSending(); }

    // Loads the topics, sending the two texts as they stand now.
    void SupportTopicList(QObject *context = nullptr, Completion<> done = {});
    // Sends the ticket; on success shows so and closes the form's sheet. A refused
    // ticket is silent.
    void SupportTicket(const QString &businessId, QObject *context, const QString &topic,
                       Completion<> done = {});

    // --- Server health and package information

    bool isHealthLoading() const { return m_health.isHealthLoading(); }
    // The last reply whose status was the text "OK".
    const std::optional<nlohmann::ordered_json> &serverHealth() const {
        return m_health.serverHealth();
    }
    void getserverhealth(QObject *context = nullptr, Completion<> done = {});

    const std::optional<PackageInfo> &packageInfo() const { return m_health.packageInfo(); }
    // Reads the package information; notifies nobody.
    void loadInfo(QObject *context = nullptr, Completion<> done = {});

    // --- Connection

    // Notifies on every network change from now on; each call adds a subscription.
    void listenForConnectivityChanges() { m_connection.listenForConnectivityChanges(); }
    // Whether the probe host's name resolves to an address.
    void CheckUserConnection(QObject *context, Completion<bool> done);
    // Runs apiCall when the internet can be reached and hands its result to done.
    // Otherwise shows the no-internet sheet: a Retry that reaches the internet closes
    // it and starts over, and done gets that result; closing the sheet without one
    // gives none.
    template <class T>
    void callApiWithInternetCheck(QObject *context, std::function<void(Completion<T>)> apiCall,
                                  Completion<std::optional<T>> done) {
        const Completion<std::optional<T>> reply(context, std::move(done));
        m_connection.runWhenOnline(context, [apiCall = std::move(apiCall), reply](bool online) {
            if (online) {
                apiCall(Completion<T>([reply](const T &value) { reply(value); }));
            } else {
                reply(std::nullopt);
            }
        });
    }

Q_SIGNALS:
    void changed();

private:
    // Each concern keeps its own state; they share the provider's services.
    common::CommonServices m_services;
    common::SwitchesState m_switches;
    common::PaymentAccountsState m_accounts;
    common::ThemeLanguageState m_looks;
    common::SupportState m_support;
    common::ServerHealthState m_health;
    common::ConnectionChecks m_connection;
};

inline const Provider<CommonProvider> commonProvider{"commonProvider"};
