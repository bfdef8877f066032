/*
 * Holds state that screens share, such as point-of-sale switches, payment accounts, theme and
 * support topics, and loads or saves much of it through the gateway. A typical request sets a busy
 * flag, emits changed() and sends; its reply handler stores what it could parse, clears the flag,
 * emits again and then completes the caller. Requests tied to a business pass through
 * sendForBusiness(), which makes up a refusal when there is no current business, so handlers need
 * no separate path. The connection part judges a host lookup, and runWhenOnline() and offerRetry()
 * hand over to each other until the caller's action runs or is given up.
 */
#include "state/CommonProvider.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QMetaObject>

#include "core/base/LogCategory.h"
#include "core/base/Notices.h"
#include "core/connectivity/HostResolver.h"
#include "core/connectivity/NetworkChangeMonitor.h"
#include "core/connectivity/ProbeHost.h"
#include "core/gateway/Api.h"
#include "core/gateway/ApiEndPoints.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/Lighttheme.h"

TANDIRO_LOGGING_CATEGORY(lcCommon, "tandiro.common")

using nlohmann::ordered_json;

namespace {

// The reply's message as text, or fallback when it has none.
QString messageOr(const ApiReply &reply, const QString &fallback) {
    if (!reply.isObject()) {
        return fallback;
    }
    const auto it = reply.json.find("message");
    if (it == reply.json.end() || it->is_null()) {
        return fallback;
    }
    // A message that is not a string is shown as its JSON text, so 42 becomes "42". An empty
    // string counts as no message.
    const QString text = it->is_string() ? QString::fromStdString(it->get<std::string>())
                                         : QString::fromStdString(it->dump());
    return text.isEmpty() ? fallback : text;
}

// Either flag is enough. The account-changing requests use this, while the loaders test the one
// flag they expect.
bool accepted(const ApiReply &reply) {
    return reply.isTrue("status") || reply.isTrue("success");
}

// A missing value becomes JSON null, so the key stays in the body instead of disappearing.
ordered_json optionalJson(const std::optional<qint64> &value) {
    return value ? ordered_json(*value) : ordered_json();
}

std::string utf8(const QString &text) {
    return text.toStdString();
}

// "2" for a current account, "1" for every other kind.
std::string accountTypeCode(const QString &accountType) {
    // The comparison is case-sensitive: "Current" and an empty type both give "1".
    return accountType == QLatin1String("current") ? "2" : "1";
}

// Online means that the lookup ended without error and gave at least one non-null address. No
// connection to the host is opened here.
bool reached(const QHostInfo &info) {
    if (info.error() != QHostInfo::NoError) {
        return false;
    }
    for (const QHostAddress &address : info.addresses()) {
        if (!address.isNull()) {
            return true;
        }
    }
    return false;
}

}  // namespace

CommonProvider::CommonProvider(QObject *parent)
    : QObject(parent), m_currentTheme(Lighttheme::lighttheme()) {}

// Defined here, where HostResolver is a complete type, because the unique_ptr needs that to delete
// it.
CommonProvider::~CommonProvider() = default;

void CommonProvider::setHostResolver(std::unique_ptr<HostResolver> resolver) {
    // Passing null drops the present resolver, and the next lookup then creates the system one.
    m_resolver = std::move(resolver);
}

HostResolver &CommonProvider::resolver() {
    if (!m_resolver) {
        m_resolver = HostResolver::makeSystem();
    }
    return *m_resolver;
}

// Runs done from the event loop after the caller has returned. It is dropped if the provider is
// destroyed before that.
void CommonProvider::later(std::function<void()> done) {
    QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
}

std::optional<qint64> CommonProvider::currentBusinessId() const {
    // An unset callback is treated the same as having no current business.
    return m_businessId ? m_businessId() : std::nullopt;
}

void CommonProvider::send(const QString &tag, HttpMethod method, const ordered_json &params,
                          const QString &path, Reply reply) {
    Api::request(tag, method, ApiHandler(this, std::move(reply)), params, path);
}

// build is called before this method returns, and at most once. That is why callers may capture
// locals by reference in it and move data out of them; reply, in contrast, runs later and must own
// what it captures.
void CommonProvider::sendForBusiness(const QString &tag, HttpMethod method,
                                     const std::function<BusinessRequest(qint64)> &build,
                                     Reply reply) {
    const auto business = currentBusinessId();
    if (!business) {
        qCWarning(lcCommon) << "no current business; request not sent";
        // The refusal comes on a later turn, as a network reply would, so a handler does not run
        // inside the call that started it.
        later([reply = std::move(reply)] {
            // An object with a false status and no message: handlers take their failure branch,
            // and those that show a notice use their fallback text, such as "Failed to load
            // accounts".
            reply(ApiReply::fromJson(ordered_json{{"status", false}}));
        });
        return;
    }
    BusinessRequest request = build(*business);
    send(tag, method, request.params, request.path, std::move(reply));
}

void CommonProvider::snackBar(QObject *context, const QString &text) const {
    presentNotice({Notice::Kind::SnackBar, text, QString(), context});
}

// The result can be called without a test, even when no loading view is installed or the view
// returns an empty function.
std::function<void()> CommonProvider::openLoading(QObject *context) const {
    if (!m_screens.showLoading) {
        return [] {};
    }
    std::function<void()> close = m_screens.showLoading(context);
    return close ? close : [] {};
}

// --- Point-of-sale switches

bool CommonProvider::isPermissionIdOn(qint64 permissionId, bool defaultValue) const {
    // The first entry with the id decides; the default applies only when the list has no such
    // entry.
    for (const PosSettingDatum &setting : m_permissions) {
        if (setting.permission_id == permissionId) {
            return isPermissionOn(setting);
        }
    }
    return defaultValue;
}

// A refused or unreadable reply leaves the earlier switches in place and finishes with false.
void CommonProvider::getpossetting(QObject *context, Completion<bool> done) {
    const Completion<bool> finish(context, std::move(done));
    m_isPosSettingLoading = true;
    Q_EMIT changed();
    Reply reply = [this, finish](const ApiReply &answer) {
        bool loaded = false;
        if (answer.isTrue("success")) {
            auto read = PosSettingModel::fromJson(answer.json);
            if (read) {
                m_posSettingModel = read.value();
                m_permissions = read.value().data;
                loaded = true;
            } else {
                qCWarning(lcCommon).noquote() << "switches reply not read:" << read.error().text();
            }
        }
        // The flag is cleared before the signal and the completion, so code run by either sees the
        // load as over.
        m_isPosSettingLoading = false;
        Q_EMIT changed();
        finish(loaded);
    };
    sendForBusiness(
        QStringLiteral("possetting Api"), HttpMethod::get,
        [&](qint64 business) -> BusinessRequest {
            return {ordered_json::object(), ApiEndPoints::possetting(business)};
        },
        std::move(reply));
}

// Changes the local list only, with 1 for on and 2 for off; pos_settingsupdate() sends it to the
// server. An unknown id changes nothing and emits no signal.
void CommonProvider::togglePermission(qint64 permissionId, bool on) {
    for (PosSettingDatum &setting : m_permissions) {
        if (setting.permission_id == permissionId) {
            setting.status = on ? 1 : 2;
            Q_EMIT changed();
            return;
        }
    }
}

void CommonProvider::pos_settingsupdate(QObject *context, Completion<bool> done) {
    const Completion<bool> finish(context, std::move(done));
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    // Read when the save starts, so the later update notice carries the device id of that moment.
    const std::optional<QString> deviceId = PrefUtils::getdeviceId();

    const QPointer<QObject> screen(context);
    // The guarded pointer is null both when no context was given and when the screen has gone.
    // This flag tells the two apart: without a context the page may still be closed, with a
    // destroyed one it may not.
    const bool hadScreen = context != nullptr;
    Reply reply = [this, finish, closeLoading, screen, hadScreen,
                   deviceId](const ApiReply &answer) {
        bool ok = false;
        QObject *shownOn = screen.data();
        if (answer.isTrue("success")) {
            ok = true;
            snackBar(shownOn, messageOr(answer, QStringLiteral("Success update settings")));
            // The page is closed only while the screen that asked is still there.
            if (m_screens.closeSettingsPage && (!hadScreen || screen)) {
                m_screens.closeSettingsPage(shownOn);
            }
            // Called after an accepted save only. device_id is JSON null when the preferences hold
            // none.
            if (m_permissionUpdate) {
                m_permissionUpdate(ordered_json{
                    {"device_id", deviceId ? ordered_json(utf8(*deviceId)) : ordered_json()}});
            }
        } else if (answer.kind == ApiReply::Kind::Absent || answer.isObject()) {
            snackBar(shownOn, messageOr(answer, QStringLiteral("Failed to update settings")));
        }
        // Any other reply (the empty text, a body that is no object) shows nothing.
        closeLoading();
        Q_EMIT changed();
        finish(ok);
    };

    sendForBusiness(
        QStringLiteral("pos_settingsupdate Api"), HttpMethod::put,
        [&](qint64 business) -> BusinessRequest {
            // The whole list goes out, not just the changed switches. Each status is rebuilt from
            // isPermissionOn(), so the server gets 1 or 2 whatever value the entry holds.
            ordered_json switches = ordered_json::array();
            for (const PosSettingDatum &setting : m_permissions) {
                switches.push_back({{"permission_id", optionalJson(setting.permission_id)},
                                    {"status", isPermissionOn(setting) ? 1 : 2}});
            }
            const ordered_json body{{"business_id", business},
                                    {"permissions", std::move(switches)}};
            return {body, QStringLiteral("pos_settings/bulk")};
        },
        std::move(reply));
}

// --- Payment accounts

void CommonProvider::getpayment_method_list(QObject *context, Completion<bool> done) {
    // Fills m_paymentMethods, the list that accountsByMethod() reads. The loading flag and the
    // model are shared with loadBankAccounts(), but that method keeps its rows in m_bankAccounts.
    const Completion<bool> finish(context, std::move(done));
    m_isPaymentLoading = true;
    m_isMethodListLoading = true;
    Q_EMIT changed();
    Reply reply = [this, finish](const ApiReply &answer) {
        bool loaded = false;
        if (answer.isTrue("status")) {
            auto read = PaymentMethodModel::fromJson(answer.json);
            if (read) {
                m_paymentMethodModel = read.value();
                m_paymentMethods = read.value().data;
                loaded = true;
            } else {
                qCWarning(lcCommon).noquote() << "accounts reply not read:" << read.error().text();
            }
        }
        m_isMethodListLoading = false;
        m_isPaymentLoading = false;
        Q_EMIT changed();
        finish(loaded);
    };
    sendForBusiness(
        QStringLiteral("payment_methodscheck Api"), HttpMethod::get,
        [&](qint64 business) -> BusinessRequest {
            // The business id is sent as text here, so 42 goes out as "42"; the switches body
            // sends it as a number.
            return {ordered_json{{"bussiness_id", std::to_string(business)}},
                    QStringLiteral("payment/methods/list")};
        },
        std::move(reply));
}

// Needs getpayment_method_list() to have loaded the accounts. It returns copies in their loaded
// order, or an empty list when none match.
QList<PaymentMethodResult> CommonProvider::accountsByMethod(qint64 paymentMethodId) const {
    QList<PaymentMethodResult> accounts;
    for (const PaymentMethodResult &account : m_paymentMethods) {
        if (account.payment_method_id == paymentMethodId) {
            accounts.append(account);
        }
    }
    return accounts;
}

void CommonProvider::getpayment_methods(QObject *context, Completion<bool> done) {
    const Completion<bool> finish(context, std::move(done));
    loadBankAccounts(context, [finish](bool loaded) { finish(loaded); });
}

// Takes a plain function because setPaymentAccountDefault() and saveBankAccount() chain their own
// last steps onto it, while getpayment_methods() wraps the caller's completion for it.
void CommonProvider::loadBankAccounts(QObject *context, std::function<void(bool)> done) {
    m_isPaymentLoading = true;
    Q_EMIT changed();
    const QPointer<QObject> screen(context);
    Reply reply = [this, done = std::move(done), screen](const ApiReply &answer) {
        bool loaded = false;
        // An absent or empty reply ends with false and no notice; a reply without a true status
        // shows its message. The earlier accounts stay in both cases.
        if (answer.kind != ApiReply::Kind::Absent && !answer.isEmptyText()) {
            if (answer.isTrue("status")) {
                auto read = PaymentMethodModel::fromJson(answer.json);
                if (read) {
                    m_paymentMethodModel = read.value();
                    m_bankAccounts = read.value().data;
                    loaded = true;
                } else {
                    qCWarning(lcCommon).noquote()
                        << "bank accounts reply not read:" << read.error().text();
                }
            } else {
                snackBar(screen.data(),
                         messageOr(answer, QStringLiteral("Failed to load accounts")));
            }
        }
        m_isPaymentLoading = false;
        Q_EMIT changed();
        done(loaded);
    };
    sendForBusiness(
        QStringLiteral("PaymentBankList Api"), HttpMethod::get,
        [&](qint64 business) -> BusinessRequest {
            return {ordered_json::object(), ApiEndPoints::PaymentBankList(business)};
        },
        std::move(reply));
}

// Ids are kept as text, so the number 7 and the text "7" name the same busy account. A missing id
// is not busy.
bool CommonProvider::isPaymentBusy(const std::optional<QString> &accountId) const {
    return accountId && m_busyAccountIds.contains(*accountId);
}

bool CommonProvider::isPaymentBusy(const std::optional<qint64> &accountId) const {
    return accountId && m_busyAccountIds.contains(QString::number(*accountId));
}

void CommonProvider::setPaymentAccountDefault(const PaymentMethodResult &account, QObject *context,
                                              Completion<bool> done) {
    const Completion<bool> finish(context, std::move(done));
    // Without an id there is nothing to mark busy or to send, so the false result comes on a later
    // turn, with no request.
    if (!account.id) {
        later([finish] { finish(false); });
        return;
    }
    const QString id = QString::number(*account.id);
    // The account stays busy through the request and, on success, through the reload as well, so
    // it is released only when the list has had its chance to show the new default.
    m_busyAccountIds.insert(id);
    Q_EMIT changed();

    const QPointer<QObject> screen(context);
    Reply reply = [this, finish, id, screen](const ApiReply &answer) {
        const bool ok = accepted(answer);
        snackBar(screen.data(),
                 messageOr(answer, ok ? QStringLiteral("Default account updated")
                                      : QStringLiteral("Failed to set default account")));
        // Shared by both outcomes, so the id leaves the busy set whether the server accepted the
        // change or not.
        const auto release = [this, finish, id, ok] {
            m_busyAccountIds.remove(id);
            Q_EMIT changed();
            finish(ok);
        };
        if (ok) {
            // The reload's own result is ignored: the change was accepted, so finish still gets
            // true if the list cannot be loaded.
            loadBankAccounts(screen.data(), [release](bool) { release(); });
        } else {
            release();
        }
    };
    sendForBusiness(
        QStringLiteral("PaymentBankSetDefault Api"), HttpMethod::put,
        [&](qint64 business) -> BusinessRequest {
            const ordered_json body{{"id", *account.id},
                                    {"bussiness_id", std::to_string(business)},
                                    {"payment_method_id", optionalJson(account.payment_method_id)}};
            return {body, QStringLiteral("payment/bank/set-default")};
        },
        std::move(reply));
}

void CommonProvider::addBankAccount(const BankAccountForm &form, QObject *context,
                                    Completion<std::optional<PaymentMethodResult>> done) {
    ordered_json fields{{"payment_method_id", PaymentMethodResult::kBank},
                        {"name", utf8(form.bankName)},
                        {"bank_name", utf8(form.bankName)},
                        {"account_holder", utf8(form.accountHolder)},
                        {"account_no", utf8(form.accountNo)},
                        {"ifsc", utf8(form.ifsc)},
                        {"branch", utf8(form.branch)},
                        {"account_type", accountTypeCode(form.accountType)}};
    // For a new account the UPI fields are left out when empty. updateBankAccount() sends them
    // even as empty text.
    if (!form.upiId.isEmpty()) {
        fields["upi_id"] = utf8(form.upiId);
    }
    if (!form.providerName.isEmpty()) {
        fields["provider_name"] = utf8(form.providerName);
    }
    const Completion<std::optional<PaymentMethodResult>> finish(context, std::move(done));
    saveBankAccount(std::move(fields), context,
                    [finish](std::optional<PaymentMethodResult> saved) { finish(saved); });
}

void CommonProvider::updateBankAccount(const BankAccountForm &form,
                                       const PaymentMethodResult &account, QObject *context,
                                       Completion<std::optional<PaymentMethodResult>> done) {
    // The ids come from the existing account and the rest from the form. A missing id or group_id
    // is sent as null.
    ordered_json fields{{"id", optionalJson(account.id)},
                        {"group_id", optionalJson(account.group_id)},
                        {"payment_method_id", PaymentMethodResult::kBank},
                        {"name", utf8(form.bankName)},
                        {"bank_name", utf8(form.bankName)},
                        {"account_holder", utf8(form.accountHolder)},
                        {"account_no", utf8(form.accountNo)},
                        {"ifsc", utf8(form.ifsc)},
                        {"branch", utf8(form.branch)},
                        {"account_type", accountTypeCode(form.accountType)},
                        {"upi_id", utf8(form.upiId)},
                        {"provider_name", utf8(form.providerName)}};
    const Completion<std::optional<PaymentMethodResult>> finish(context, std::move(done));
    saveBankAccount(std::move(fields), context,
                    [finish](std::optional<PaymentMethodResult> saved) { finish(saved); });
}

// The common end of adding and updating. done gets nullopt for a refusal, and otherwise an
// account, after the bank list has been reloaded.
void CommonProvider::saveBankAccount(ordered_json fields, QObject *context,
                                     std::function<void(std::optional<PaymentMethodResult>)> done) {
    m_isAccountSaving = true;
    Q_EMIT changed();
    const QPointer<QObject> screen(context);
    Reply reply = [this, done = std::move(done), screen](const ApiReply &answer) {
        std::optional<PaymentMethodResult> saved;
        if (accepted(answer)) {
            // Starts as a blank account, so an accepted reply with missing or unreadable data
            // still counts as saved. Callers must not rely on its id being set.
            saved = PaymentMethodResult{};
            const auto data = answer.json.find("data");
            if (data != answer.json.end() && data->is_object()) {
                auto read = PaymentMethodResult::fromJson(*data);
                if (read) {
                    saved = read.value();
                }
            }
            snackBar(screen.data(),
                     messageOr(answer, QStringLiteral("Account added successfully")));
        } else {
            snackBar(screen.data(), messageOr(answer, QStringLiteral("Failed to add account")));
        }
        // Saving ends here, before the reload; loadBankAccounts() then raises its own loading
        // flag, and done waits for that to finish.
        m_isAccountSaving = false;
        Q_EMIT changed();
        if (saved) {
            loadBankAccounts(screen.data(), [done, saved](bool) { done(saved); });
        } else {
            done(std::nullopt);
        }
    };
    sendForBusiness(
        QStringLiteral("PaymentBankUpsert Api"), HttpMethod::post,
        [&](qint64 business) -> BusinessRequest {
            ordered_json body{{"bussiness_id", std::to_string(business)}};
            // The values are moved out of fields, which is fine because build runs at most once. A
            // field with the same key as the business id would replace it.
            for (auto &[key, value] : fields.items()) {
                body[key] = std::move(value);
            }
            return {body, QStringLiteral("payment/bank/upsert")};
        },
        std::move(reply));
}

// --- Language, theme, profile editor

void CommonProvider::setAppLocale(const QString &locale) {
    // Emits even when the value is unchanged, as the setters below do.
    m_appLocale = locale;
    Q_EMIT changed();
}

void CommonProvider::setCurrentTheme(const ThemeData &theme) {
    m_currentTheme = theme;
    Q_EMIT changed();
}

void CommonProvider::setIsNameEditing(bool editing) {
    m_isNameEditing = editing;
    Q_EMIT changed();
}

void CommonProvider::setIsmobileproabout(bool editing) {
    m_ismobileproabout = editing;
    Q_EMIT changed();
}

// --- Support

void CommonProvider::SupportTopicList(QObject *context, Completion<> done) {
    const Completion<> finish(context, std::move(done));
    // Both texts come from the provider's own state, so they must be set before the call.
    // SupportTicket() reads the same two.
    const ordered_json query{{"description", utf8(m_description)}, {"subject", utf8(m_subject)}};
    send(QStringLiteral("getSupportTopicList Api"), HttpMethod::get, query,
         QStringLiteral("support/topics"), [this, finish](const ApiReply &answer) {
             if (answer.isTrue("success")) {
                 auto read = SupportTopicListModel::fromJson(answer.json);
                 if (read) {
                     m_supportTopicModel = read.value();
                     // A readable reply without data empties the topics, whereas an unreadable or
                     // refused one leaves them as they were.
                     m_topics = read.value().data ? read.value().data->topics : QList<Topic>();
                 } else {
                     qCDebug(lcCommon).noquote() << "topics reply not read:" << read.error().text();
                 }
             }
             Q_EMIT changed();
             finish();
         });
}

void CommonProvider::SupportTicket(const QString &businessId, QObject *context,
                                   const QString &topic, Completion<> done) {
    // The business id comes from the caller, so this goes through send() and works without a
    // current business.
    const Completion<> finish(context, std::move(done));
    m_isTicketSending = true;
    Q_EMIT changed();
    const ordered_json body{{"description", utf8(m_description)},
                            {"subject", utf8(m_subject)},
                            {"business_id", utf8(businessId)},
                            {"topic", utf8(topic)}};
    const QPointer<QObject> screen(context);
    const bool hadScreen = context != nullptr;
    send(QStringLiteral("getSupportTicket Api"), HttpMethod::post, body,
         QStringLiteral("support/ticket"),
         [this, finish, screen, hadScreen](const ApiReply &answer) {
             if (answer.isTrue("success")) {
                 snackBar(screen.data(), QStringLiteral("Ticket submitted successfully"));
                 // The form closes only after success, and only if its screen is still there or
                 // none was given.
                 if (m_screens.closeSupportForm && (!hadScreen || screen)) {
                     m_screens.closeSupportForm(screen.data());
                 }
             }
             m_isTicketSending = false;
             Q_EMIT changed();
             finish();
         });
}

// --- Server health and package information

void CommonProvider::getserverhealth(QObject *context, Completion<> done) {
    const Completion<> finish(context, std::move(done));
    m_isHealthLoading = true;
    Q_EMIT changed();
    send(QStringLiteral("serverhealth Api"), HttpMethod::get, ordered_json::object(),
         QStringLiteral("server/health"), [this, finish](const ApiReply &answer) {
             if (answer.isObject()) {
                 const auto status = answer.json.find("status");
                 // The type is tested first because get<std::string>() throws on other types. Only
                 // the exact text "OK" replaces the stored health; other replies leave the earlier
                 // one.
                 if (status != answer.json.end() && status->is_string() &&
                     status->get<std::string>() == "OK") {
                     m_serverHealth = answer.json;
                 }
             }
             m_isHealthLoading = false;
             Q_EMIT changed();
             finish();
         });
}

void CommonProvider::loadInfo(QObject *context, Completion<> done) {
    // The information is stored before this returns; only the completion waits for a later turn.
    m_packageInfo = PackageInfo::fromPlatform();
    later([finish = Completion<>(context, std::move(done))] { finish(); });
}

// --- Connection

void CommonProvider::listenForConnectivityChanges() {
    if (!m_networkChanges) {
        m_networkChanges = NetworkChangeMonitor::system();
    }
    // The signal passes on that the network changed, not whether it is online; checkConnection()
    // answers that.
    connect(m_networkChanges, &NetworkChangeMonitor::networkChanged, this,
            [this] { Q_EMIT changed(); });
}

void CommonProvider::checkConnection(std::function<void(bool)> done) {
    // The lookup may answer after the provider is gone. done is then not called, which also
    // protects callers whose callbacks captured this provider.
    const QPointer<CommonProvider> self(this);
    resolver().lookupHost(ProbeHost::name(), [self, done = std::move(done)](const QHostInfo &info) {
        if (self) {
            done(reached(info));
        }
    });
}

void CommonProvider::CheckUserConnection(QObject *context, Completion<bool> done) {
    checkConnection(
        [finish = Completion<bool>(context, std::move(done))](bool online) { finish(online); });
}

// Checks first, then either runs the action, gives up because the screen has gone, or offers a
// retry. The caller should expect run or gaveUp at some later time, possibly after several
// retries.
void CommonProvider::runWhenOnline(QObject *context, std::function<void()> run,
                                   std::function<void()> gaveUp) {
    const QPointer<QObject> screen(context);
    const bool hadScreen = context != nullptr;
    checkConnection(
        [this, screen, hadScreen, run = std::move(run), gaveUp = std::move(gaveUp)](bool online) {
            if (online) {
                run();
            } else if (hadScreen && !screen) {
                gaveUp();  // nothing left to show the sheet over
            } else {
                offerRetry(screen.data(), run, gaveUp);
            }
        });
}

void CommonProvider::offerRetry(QObject *context, std::function<void()> run,
                                std::function<void()> gaveUp) {
    struct State {
        bool settled = false;  // the caller's outcome is decided
        bool checking = false;
        std::function<void()> closeSheet;
    };
    // Shared ownership, because the sheet's callbacks and a running check outlive this function
    // and must all see the same flags.
    const auto state = std::make_shared<State>();
    const QPointer<QObject> screen(context);
    const bool hadScreen = context != nullptr;

    // Also guards against the sheet reporting its close after the code below closed it: settled is
    // already true then, so gaveUp does not run a second time.
    auto closed = [state, gaveUp] {
        if (!state->settled) {
            state->settled = true;
            gaveUp();
        }
    };
    auto retry = [this, state, screen, hadScreen, run, gaveUp] {
        // A second press during a check is ignored, so one sheet has at most one lookup running.
        if (state->settled || state->checking) {
            return;
        }
        state->checking = true;
        const std::function<void()> closeLoading = openLoading(screen.data());
        checkConnection([this, state, screen, hadScreen, run, gaveUp, closeLoading](bool online) {
            state->checking = false;
            closeLoading();
            if (state->settled) {
                return;  // the sheet went while the check ran
            }
            if (hadScreen && !screen) {
                // Set before closeSheet(), since closing may call closed(), which would otherwise
                // call gaveUp as well.
                state->settled = true;
                if (state->closeSheet) {
                    state->closeSheet();
                }
                gaveUp();
                return;
            }
            // The outcome stays open and so does the sheet, so the user can press retry again or
            // close it.
            if (!online) {
                snackBar(screen.data(), QStringLiteral("Still no internet connection"));
                return;
            }
            // Settling this sheet first hands the outcome to runWhenOnline(), which does a lookup
            // of its own. For example, if the retry finds a network but that second lookup fails,
            // a new sheet opens with a fresh State and the same run and gaveUp.
            state->settled = true;
            if (state->closeSheet) {
                state->closeSheet();
            }
            // The first caller gets the outcome of this new attempt.
            runWhenOnline(screen.data(), run, gaveUp);
        });
    };

    if (m_screens.openNoInternetSheet) {
        // closeSheet is filled only once the sheet call returns, which is why the retry path tests
        // it before use.
        state->closeSheet = m_screens.openNoInternetSheet(context, retry, closed);
    }
    // With no sheet to close there is no way to retry, so the caller is told at once instead of
    // waiting without an answer.
    if (!state->closeSheet) {
        closed();
    }
}
