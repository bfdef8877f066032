/*
 * Loads a business's payment accounts, adds and edits bank accounts and sets the default one,
 * keeping the lists and busy flags that screens read. Each action raises its flag, notifies, sends
 * through the shared services and lowers the flag when the reply is handled. A successful save or
 * change of default reloads the bank accounts before its caller is told. Saves also go through a
 * write guard, which is given a way to look in the server's list for a save whose reply settled
 * nothing.
 */
#include "state/common/PaymentAccountsState.h"

#include <QPointer>

#include "core/gateway/ApiEndPoints.h"
#include "state/common/CommonServices.h"

using nlohmann::ordered_json;

namespace common {

namespace {

// "2" for a current account, "1" for every other kind.
std::string accountTypeCode(const QString &accountType) {
    // The match is exact, so "Current" and an empty text both give "1".
    return accountType == QLatin1String("current") ? "2" : "1";
}

}  // namespace

void PaymentAccountsState::getpayment_method_list(QObject *context, Completion<bool> done) {
    m_isPaymentLoading = true;
    m_isMethodListLoading = true;
    m_services.notify();
    Reply reply = m_services.onModelReply<PaymentMethodModel>(
        "accounts", [](const ApiReply &answer) { return answer.isTrue("status"); },
        [this](const PaymentMethodModel &model) {
            // This load fills m_paymentMethods and the bank load fills m_bankAccounts, but both
            // set m_paymentMethodModel, which therefore holds whichever reply was read last. A
            // refused or unreadable reply leaves the lists as they were.
            m_paymentMethodModel = model;
            m_paymentMethods = model.data;
        },
        [this] {
            m_isMethodListLoading = false;
            m_isPaymentLoading = false;
        },
        Completion<bool>(context, std::move(done)));
    m_services.sendForBusiness(
        QStringLiteral("payment_methodscheck Api"), HttpMethod::get,
        [](qint64 business) -> BusinessRequest {
            return {ordered_json{{"bussiness_id", std::to_string(business)}},
                    QStringLiteral("payment/methods/list")};
        },
        std::move(reply));
}

QList<PaymentMethodResult> PaymentAccountsState::accountsByMethod(qint64 paymentMethodId) const {
    QList<PaymentMethodResult> accounts;
    // Works on what getpayment_method_list stored and sends nothing; the accounts keep their
    // order.
    for (const PaymentMethodResult &account : m_paymentMethods) {
        if (account.payment_method_id == paymentMethodId) {
            accounts.append(account);
        }
    }
    return accounts;
}

void PaymentAccountsState::getpayment_methods(QObject *context, Completion<bool> done) {
    // The guard is added here because loadBankAccounts passes done on unguarded:
    // setPaymentAccountDefault relies on that to release its busy account even after the screen
    // has gone.
    loadBankAccounts(context, Completion<bool>(context, std::move(done)));
}

void PaymentAccountsState::loadBankAccounts(QObject *context, Completion<bool> done) {
    m_isPaymentLoading = true;
    m_services.notify();
    const QPointer<QObject> screen(context);
    // A refusal says why; no answer at all (nothing, or the empty text) stays quiet.
    auto accept = [this, screen](const ApiReply &answer) {
        if (answer.isTrue("status")) {
            return true;
        }
        if (answer.kind != ApiReply::Kind::Absent && !answer.isEmptyText()) {
            m_services.snackBar(screen.data(),
                                messageOr(answer, QStringLiteral("Failed to load accounts")));
        }
        return false;
    };
    Reply reply = m_services.onModelReply<PaymentMethodModel>(
        "bank accounts", std::move(accept),
        [this](const PaymentMethodModel &model) {
            m_paymentMethodModel = model;
            m_bankAccounts = model.data;
        },
        [this] { m_isPaymentLoading = false; }, std::move(done));
    m_services.sendForBusiness(
        QStringLiteral("PaymentBankList Api"), HttpMethod::get,
        [](qint64 business) -> BusinessRequest {
            return {ordered_json::object(), ApiEndPoints::PaymentBankList(business)};
        },
        std::move(reply));
}

bool PaymentAccountsState::isPaymentBusy(const std::optional<QString> &accountId) const {
    return accountId && m_busyAccountIds.contains(*accountId);
}

bool PaymentAccountsState::isPaymentBusy(const std::optional<qint64> &accountId) const {
    // Busy ids are kept as decimal text, so both overloads look in the same set: 7 is found as
    // "7". An account without an id is never busy.
    return accountId && m_busyAccountIds.contains(QString::number(*accountId));
}

void PaymentAccountsState::setPaymentAccountDefault(const PaymentMethodResult &account,
                                                    QObject *context, Completion<bool> done) {
    const Completion<bool> finish(context, std::move(done));
    // Without an id there is nothing to send or mark busy. The failure is told on a later turn, so
    // done does not run inside this call.
    if (!account.id) {
        m_services.later([finish] { finish(false); });
        return;
    }
    const QString id = QString::number(*account.id);
    m_busyAccountIds.insert(id);
    m_services.notify();

    const QPointer<QObject> screen(context);
    Reply reply = [this, finish, id, screen](const ApiReply &answer) {
        const bool ok = accepted(answer);
        m_services.snackBar(
            screen.data(), messageOr(answer, ok ? QStringLiteral("Default account updated")
                                                : QStringLiteral("Failed to set default account")));
        // Runs once the reload has ended, so the account stays busy until the list can show the
        // new default. It reports the outcome of the change itself; a reload that fails does not
        // turn a success into false.
        const auto release = [this, finish, id, ok] {
            m_busyAccountIds.remove(id);
            m_services.notify();
            finish(ok);
        };
        if (ok) {
            loadBankAccounts(screen.data(), [release](bool) { release(); });
        } else {
            release();
        }
    };
    m_services.sendForBusiness(
        QStringLiteral("PaymentBankSetDefault Api"), HttpMethod::put,
        [&account](qint64 business) -> BusinessRequest {
            const ordered_json body{{"id", *account.id},
                                    {"bussiness_id", std::to_string(business)},
                                    {"payment_method_id", optionalJson(account.payment_method_id)}};
            return {body, QStringLiteral("payment/bank/set-default")};
        },
        std::move(reply));
}

void PaymentAccountsState::addBankAccount(const BankAccountForm &form, QObject *context,
                                          Completion<std::optional<PaymentMethodResult>> done) {
    ordered_json fields{{"payment_method_id", PaymentMethodResult::kBank},
                        {"name", utf8(form.bankName)},
                        {"bank_name", utf8(form.bankName)},
                        {"account_holder", utf8(form.accountHolder)},
                        {"account_no", utf8(form.accountNo)},
                        {"ifsc", utf8(form.ifsc)},
                        {"branch", utf8(form.branch)},
                        {"account_type", accountTypeCode(form.accountType)}};
    // A new account leaves out the optional fields when they are empty. An edit sends them even
    // then, so that a cleared field reaches the server as empty text.
    if (!form.upiId.isEmpty()) {
        fields["upi_id"] = utf8(form.upiId);
    }
    if (!form.providerName.isEmpty()) {
        fields["provider_name"] = utf8(form.providerName);
    }
    saveBankAccount(std::move(fields), QStringLiteral("Account added successfully"), context,
                    Completion<std::optional<PaymentMethodResult>>(context, std::move(done)));
}

void PaymentAccountsState::updateBankAccount(const BankAccountForm &form,
                                             const PaymentMethodResult &account, QObject *context,
                                             Completion<std::optional<PaymentMethodResult>> done) {
    // The id is what makes accountCheck treat this as an edit. A missing one is sent as null,
    // reads back as empty text and is checked like a new account.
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
    saveBankAccount(std::move(fields), QStringLiteral("Account updated successfully"), context,
                    Completion<std::optional<PaymentMethodResult>>(context, std::move(done)));
}

void PaymentAccountsState::saveBankAccount(ordered_json fields, const QString &savedText,
                                           QObject *context,
                                           Completion<std::optional<PaymentMethodResult>> done) {
    // Common end of adding and editing: fields differ, the rest is the same. finish below is the
    // one place that lowers this flag, so each way out of the write has to reach it.
    m_isAccountSaving = true;
    m_services.notify();
    if (m_accountWriteBusiness != m_services.currentBusinessId()) {
        // An unsettled save of another business is not this one's to settle.
        m_accountWrite.forget();
        m_accountWriteBusiness = m_services.currentBusinessId();
    }
    const QPointer<QObject> screen(context);
    auto finish = [this, done = std::move(done), screen,
                   savedText](const std::optional<ApiReply> &reply) {
        std::optional<PaymentMethodResult> saved;
        if (!reply) {
            // Its outcome is not known, or it was not saved: the screen was told.
        } else if (const ApiReply &answer = *reply; accepted(answer)) {
            // A set value is what tells the caller of success. An accepted reply without readable
            // data therefore gives a default result, not an empty optional, which would read as a
            // failure.
            saved = PaymentMethodResult{};
            const auto data = answer.json.find("data");
            if (data != answer.json.end() && data->is_object()) {
                auto read = PaymentMethodResult::fromJson(*data);
                if (read) {
                    saved = read.value();
                }
            }
            m_services.snackBar(screen.data(), messageOr(answer, savedText));
        } else {
            m_services.snackBar(screen.data(),
                                messageOr(answer, QStringLiteral("Failed to add account")));
        }
        m_isAccountSaving = false;
        m_services.notify();
        if (saved) {
            // done waits for the reload, so the caller finds the fresh list, and it gets the saved
            // account even if the reload fails.
            loadBankAccounts(screen.data(), [done, saved](bool) { done(saved); });
        } else {
            done(std::nullopt);
        }
    };
    // The lambda owns a copy of fields and so does not depend on this call's locals. The inner one
    // may take a reference, as it runs before sendForBusiness returns.
    const auto send = [this, fields](const WriteOnce::Reply &reply) {
        m_services.sendForBusiness(
            QStringLiteral("PaymentBankUpsert Api"), HttpMethod::post,
            [&fields](qint64 business) -> BusinessRequest {
                ordered_json body{{"bussiness_id", std::to_string(business)}};
                for (const auto &[key, value] : fields.items()) {
                    body[key] = value;
                }
                return {body, QStringLiteral("payment/bank/upsert")};
            },
            reply);
    };
    // The matching accounts are counted here, before the write goes out; counted later, the list
    // might already hold the new account and the check could not tell it from an old one.
    m_accountWrite.run(context, send, accountCheck(fields, accountMatches(m_bankAccounts, fields)),
                       finish);
}

namespace {

// The text form of a sent or listed field; none and null are empty.
QString accountField(const ordered_json &object, const char *key) {
    if (!object.is_object()) {
        return {};
    }
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return {};
    }
    // Numbers and texts compare alike: 7, "7" and " 7 " all give "7". This lets an id sent as a
    // number match one listed as text.
    return (it->is_string() ? QString::fromStdString(it->get<std::string>())
                            : QString::fromStdString(it->dump()))
        .trimmed();
}

// Whether a listed account holds what the form sent.
bool accountHolds(const ordered_json &listed, const ordered_json &sent) {
    // A field left out of the request counts as empty, so a listed account with a upi_id does not
    // match a form that sent none. The account type and provider name are not compared.
    for (const char *key : {"account_holder", "account_no", "ifsc", "branch", "upi_id"}) {
        if (accountField(listed, key) != accountField(sent, key)) {
            return false;
        }
    }
    const QString bank = accountField(sent, "bank_name");
    // The bank name is compared only if one was sent.
    return bank.isEmpty() || accountField(listed, "bank_name") == bank;
}

}  // namespace

int PaymentAccountsState::accountMatches(const QList<PaymentMethodResult> &accounts,
                                         const ordered_json &sent) {
    int count = 0;
    for (const PaymentMethodResult &account : accounts) {
        // toJson brings the held accounts into the form accountHolds compares, the one it also
        // expects of the server's rows.
        count += accountHolds(account.toJson(), sent) ? 1 : 0;
    }
    return count;
}

// A save whose reply said nothing landed when the server's accounts show it: an edit, when
// the account holds what was sent; a new one, when one more account like it is listed than
// this device held before the save went out.
WriteOnce::Check PaymentAccountsState::accountCheck(const ordered_json &sent, int heldBefore) {
    return [this, sent, heldBefore](const std::function<void(const WriteOnce::Found &)> &found) {
        Reply reply = [sent, heldBefore, found](const ApiReply &answer) {
            const auto rows = answer.isObject() ? answer.json.find("data") : answer.json.end();
            if (!answer.answered || !answer.isTrue("status") || rows == answer.json.end() ||
                !rows->is_array()) {
                // A list that cannot be read proves nothing either way, so the outcome stays
                // unknown and is not reported as not landed.
                found({WriteLanding::unknown, {}});
                return;
            }
            const QString id = accountField(sent, "id");
            const ordered_json *mine = nullptr;
            int count = 0;
            for (const ordered_json &row : *rows) {
                if (!accountHolds(row, sent)) {
                    continue;
                }
                // For an edit both must agree, the values and the id. Another account with the
                // same values is passed over, and the edited one with its old values counts as not
                // landed.
                if (!id.isEmpty()) {
                    if (accountField(row, "id") == id) {
                        mine = &row;
                    }
                    continue;
                }
                ++count;
                const auto newer = [](const ordered_json &a, const ordered_json &b) {
                    return accountField(a, "id").toLongLong() > accountField(b, "id").toLongLong();
                };
                // Of several matching accounts the one with the highest id is taken as the new
                // one. The pointer leads into the answer's JSON and is valid only within this
                // handler.
                if (!mine || newer(row, *mine)) {
                    mine = &row;
                }
            }
            // With one match held before the save, rows 12 and 15 matching now give a count of 2,
            // so the save landed and 15 is the account. With two held before, the same rows show
            // nothing new.
            if (!mine || (id.isEmpty() && count <= heldBefore)) {
                found({WriteLanding::notLanded, {}});
                return;
            }
            // Built with the status and data that saveBankAccount reads from a save's own reply;
            // the row is copied, so the result outlives the answer.
            found({WriteLanding::landed,
                   ApiReply::fromJson(ordered_json{{"status", true}, {"data", *mine}})});
        };
        m_services.sendForBusiness(
            QStringLiteral("PaymentBankUpsert check Api"), HttpMethod::get,
            [](qint64 business) -> BusinessRequest {
                return {ordered_json::object(), ApiEndPoints::PaymentBankList(business)};
            },
            std::move(reply));
    };
}

}  // namespace common
