#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "models/rules/JsonInstances.h"

#include "core/async/Completion.h"
#include "core/connectivity/NetworkChangeMonitor.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/ApiReply.h"
#include "core/gateway/HttpMethod.h"
#include "core/shell/PackageInfo.h"
#include "core/theme/ThemeData.h"
#include "models/PaymentMethodModel.h"
#include "models/PosSettingModel.h"
#include "models/SupportTopicListModel.h"
#include "state/BankAccountForm.h"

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
    // Without it nothing is shown, and the no-internet sheet counts as closed at once.
    struct Screens {
        // Opens the blocking loading dialog and returns what closes exactly that one.
        std::function<std::function<void()>(QObject *context)> showLoading;
        // Takes the point-of-sale settings page off the panel stack.
        std::function<void(QObject *context)> closeSettingsPage;
        // Closes the sheet the support form sits in.
        std::function<void(QObject *context)> closeSupportForm;
        // Opens the no-internet sheet with Retry wired to retry; it stays open while a
        // retry runs. closed must run once when the sheet has gone, whoever closed it.
        // Returns what closes the sheet, or nothing when it could not be shown.
        std::function<std::function<void()>(QObject *context, std::function<void()> retry,
                                            std::function<void()> closed)>
            openNoInternetSheet;
    };

    explicit CommonProvider(QObject *parent = nullptr);
    ~CommonProvider() override;

    void setScreens(Screens screens) { m_screens = std::move(screens); }
    // The business_id of the current business, or none while there is none; every
    // switches and payment-account request is scoped by it. Without a business such
    // a request is not sent and ends as one that got no reply.
    void setCurrentBusinessIdSource(std::function<std::optional<qint64>()> source) {
        m_businessId = std::move(source);
    }
    // Applies a permission update for a device ({device_id}); called after the
    // server accepted the switches, so that the device's rights are reloaded.
    void setPermissionUpdateHandler(std::function<void(const nlohmann::ordered_json &)> handler) {
        m_permissionUpdate = std::move(handler);
    }
    // The resolver of the connection checks (the system's by default).
    void setHostResolver(std::unique_ptr<HostResolver> resolver);
    // Where listenForConnectivityChanges listens (the system's monitor by default).
    void setNetworkChangeMonitor(NetworkChangeMonitor *monitor) { m_networkChanges = monitor; }

    // --- Point-of-sale switches

    const QList<PosSettingDatum> &permissions() const { return m_permissions; }
    const std::optional<PosSettingModel> &posSettingModel() const { return m_posSettingModel; }
    bool isPosSettingLoading() const { return m_isPosSettingLoading; }

    // On when status, else default_status, is the number 1.
    bool isPermissionOn(const PosSettingDatum &setting) const { return setting.isOn(); }
    // The first switch with that id; defaultValue when the business has none.
    bool isPermissionIdOn(qint64 permissionId, bool defaultValue = true) const;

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
        return m_paymentMethodModel;
    }
    const QList<PaymentMethodResult> &paymentMethods() const { return m_paymentMethods; }
    const QList<PaymentMethodResult> &bankAccounts() const { return m_bankAccounts; }
    bool isPaymentLoading() const { return m_isPaymentLoading; }
    bool isMethodListLoading() const { return m_isMethodListLoading; }
    bool isAccountSaving() const { return m_isAccountSaving; }
    const QSet<QString> &busyAccountIds() const { return m_busyAccountIds; }

    // Every account of the business; true when the list was loaded.
    void getpayment_method_list(QObject *context = nullptr, Completion<bool> done = {});
    // The loaded accounts of one kind (PaymentMethodResult::kUpi, ...), in list order.
    QList<PaymentMethodResult> accountsByMethod(qint64 paymentMethodId) const;
    // The bank accounts; a refusal shows its message. True when the list was loaded.
    void getpayment_methods(QObject *context, Completion<bool> done = {});
    // Whether the account's default choice is being sent; false for none.
    bool isPaymentBusy(const std::optional<QString> &accountId) const;
    bool isPaymentBusy(const std::optional<qint64> &accountId) const;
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

    const QString &appLocale() const { return m_appLocale; }
    void setAppLocale(const QString &locale);
    const ThemeData &currentTheme() const { return m_currentTheme; }
    void setCurrentTheme(const ThemeData &theme);
    bool isNameEditing() const { return m_isNameEditing; }
    void setIsNameEditing(bool editing);
    // The same flag under the name the profile screens use.
    bool ismobileproname() const { return m_isNameEditing; }
    void setIsmobileproname(bool editing) { setIsNameEditing(editing); }
    bool ismobileproabout() const { return m_ismobileproabout; }
    void setIsmobileproabout(bool editing);

    // --- Support

    // The texts of the ticket form's two fields; the support screen keeps them in
    // step with its fields. Setting them notifies nobody.
    const QString &subjectController() const { return m_subject; }
    void setSubjectController(const QString &text) { m_subject = text; }
    const QString &descriptionController() const { return m_description; }
    void setDescriptionController(const QString &text) { m_description = text; }

    const std::optional<SupportTopicListModel> &supportTopicModel() const {
        return m_supportTopicModel;
    }
    const QList<Topic> &topics() const { return m_topics; }
    bool isTicketSending() const { return m_isTicketSending; }

    // Loads the topics, sending the two texts as they stand now.
    void SupportTopicList(QObject *context = nullptr, Completion<> done = {});
    // Sends the ticket; on success shows so and closes the form's sheet. A refused
    // ticket is silent.
    void SupportTicket(const QString &businessId, QObject *context, const QString &topic,
                       Completion<> done = {});

    // --- Server health and package information

    bool isHealthLoading() const { return m_isHealthLoading; }
    // The last reply whose status was the text "OK".
    const std::optional<nlohmann::ordered_json> &serverHealth() const { return m_serverHealth; }
    void getserverhealth(QObject *context = nullptr, Completion<> done = {});

    const std::optional<PackageInfo> &packageInfo() const { return m_packageInfo; }
    // Reads the package information; notifies nobody.
    void loadInfo(QObject *context = nullptr, Completion<> done = {});

    // --- Connection

    // Notifies on every network change from now on; each call adds a subscription.
    void listenForConnectivityChanges();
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
        runWhenOnline(
            context,
            [apiCall = std::move(apiCall), reply] {
                apiCall(Completion<T>([reply](const T &value) { reply(value); }));
            },
            [reply] { reply(std::nullopt); });
    }

Q_SIGNALS:
    void changed();

private:
    using Reply = std::function<void(const ApiReply &)>;

    std::optional<qint64> currentBusinessId() const;
    void send(const QString &tag, HttpMethod method, const nlohmann::ordered_json &params,
              const QString &path, Reply reply);
    // A request scoped to the current business: its parameters and path, built from the
    // business id.
    struct BusinessRequest {
        nlohmann::ordered_json params;
        QString path;
    };
    // Sends the request of the current business. While there is none nothing is sent and
    // the reply is that of a request that got no answer, on a later turn.
    void sendForBusiness(const QString &tag, HttpMethod method,
                         const std::function<BusinessRequest(qint64 business)> &build, Reply reply);
    void loadBankAccounts(QObject *context, std::function<void(bool)> done);
    void saveBankAccount(nlohmann::ordered_json fields, QObject *context,
                         std::function<void(std::optional<PaymentMethodResult>)> done);
    void snackBar(QObject *context, const QString &text) const;
    std::function<void()> openLoading(QObject *context) const;

    void checkConnection(std::function<void(bool)> done);
    void runWhenOnline(QObject *context, std::function<void()> run, std::function<void()> gaveUp);
    void offerRetry(QObject *context, std::function<void()> run, std::function<void()> gaveUp);
    HostResolver &resolver();
    // done on a later turn of the event loop.
    void later(std::function<void()> done);

    Screens m_screens;
    std::function<std::optional<qint64>()> m_businessId;
    std::function<void(const nlohmann::ordered_json &)> m_permissionUpdate;
    std::unique_ptr<HostResolver> m_resolver;
    QPointer<NetworkChangeMonitor> m_networkChanges;

    QList<PosSettingDatum> m_permissions;
    std::optional<PosSettingModel> m_posSettingModel;
    bool m_isPosSettingLoading = true;

    std::optional<PaymentMethodModel> m_paymentMethodModel;
    QList<PaymentMethodResult> m_paymentMethods;
    QList<PaymentMethodResult> m_bankAccounts;
    bool m_isPaymentLoading = true;
    bool m_isMethodListLoading = false;
    bool m_isAccountSaving = false;
    QSet<QString> m_busyAccountIds;

    QString m_appLocale = QStringLiteral("en");
    ThemeData m_currentTheme;
    bool m_isNameEditing = false;
    bool m_ismobileproabout = false;

    QString m_subject;
    QString m_description;
    std::optional<SupportTopicListModel> m_supportTopicModel;
    QList<Topic> m_topics;
    bool m_isTicketSending = false;

    bool m_isHealthLoading = true;
    std::optional<nlohmann::ordered_json> m_serverHealth;
    std::optional<PackageInfo> m_packageInfo;
};

inline const Provider<CommonProvider> commonProvider{"commonProvider"};
