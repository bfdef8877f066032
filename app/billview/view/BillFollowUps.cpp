/*
 * Works out which follow-ups an opened bill gets, from the opening arguments, the loaded bill, the
 * permission switches and the payment accounts. It keeps nothing between calls, so plan can be
 * asked again at will. The small predicates feed plan: the payment mode's name and the received
 * amount decide whether collecting by UPI is considered, then the selected account, its group or
 * the whole list decides whether that is possible. Printing is settled last because it depends on
 * the answer for the sheet.
 */
#include "billview/view/BillInvoiceArgs.h"

#include <QRegularExpression>

#include <algorithm>

#include "billview/figures/BillFigures.h"

namespace {

bool followUpBlank(const std::optional<QString> &text) {
    return !text || text->trimmed().isEmpty();
}

bool followUpSwitch(const BillFollowUps::SwitchReader &reader, qint64 id, bool defaultValue) {
    return reader ? reader(id, defaultValue) : defaultValue;
}

}  // namespace

bool BillFollowUps::isUpiMode(const std::optional<QString> &paymentModeName) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Inner blanks go as well as outer ones, so " U P I " becomes "upi" and "My UPI Bank" becomes
    // "myupibank"; both match.
    QString name = paymentModeName.value_or(QString()).trimmed().toLower();
    name.remove(blanks);
    return name.contains(QStringLiteral("upi"));
}

Decimal BillFollowUps::receivedOf(const std::optional<QString> &receivedAmount) {
    if (!receivedAmount) {
        return Decimal{};
    }
    return Decimal::parse(QStringView(*receivedAmount).trimmed()).value_or(Decimal{});
}

bool BillFollowUps::hasUpi(const PaymentMethodResult &account) {
    return !followUpBlank(account.upi_id);
}

std::optional<PaymentMethodResult> BillFollowUps::_isSelectedAccount(
    const QList<PaymentMethodResult> &accounts, const std::optional<QString> &paymentMode) {
    if (!paymentMode) {
        return std::nullopt;
    }
    for (const PaymentMethodResult &account : accounts) {
        // The mode is text and the id a number, so the texts are compared: id 7 matches "7" but
        // not "07" or " 7".
        if (account.id && QString::number(*account.id) == *paymentMode) {
            return account;
        }
    }
    return std::nullopt;
}

bool BillFollowUps::_sameGroupUpi(const QList<PaymentMethodResult> &accounts,
                                  const PaymentMethodResult &selected) {
    // Without this exit, a selection that has no group would match other accounts that have none
    // either.
    if (!selected.group_id) {
        return false;
    }
    for (const PaymentMethodResult &account : accounts) {
        if (account.group_id == selected.group_id && hasUpi(account)) {
            return true;
        }
    }
    return false;
}

bool BillFollowUps::collectAccountAvailable(const QList<PaymentMethodResult> &accounts,
                                            const std::optional<QString> &paymentMode) {
    const std::optional<PaymentMethodResult> selected = _isSelectedAccount(accounts, paymentMode);
    // A mode that matches no account opens the search to the whole list; a match narrows it to
    // that account and its group.
    if (!selected) {
        return std::any_of(accounts.begin(), accounts.end(), &BillFollowUps::hasUpi);
    }
    return hasUpi(*selected) || _sameGroupUpi(accounts, *selected);
}

BillFollowUpPlan BillFollowUps::plan(const BillInvoiceArgs &args, const Bill *bill,
                                     const SwitchReader &isPermissionIdOn,
                                     const QList<PaymentMethodResult> &accounts) {
    BillFollowUpPlan plan;
    const bool cancelled = bill && bill->status == QStringLiteral("3");
    const bool newBill = args.isNewBill.value_or(false);
    const QString partyUserId = bill ? BillFigures::jsonText(bill->party_user_id) : QString();

    plan.partyChat = newBill && !args.isEdit && !cancelled && !partyUserId.isEmpty() &&
                     followUpSwitch(isPermissionIdOn, kSwitchPartyChat, true);

    plan.received = receivedOf(args.receivedAmount);
    // The new-bill flag is not asked here: a settled bill opened with an amount collects too.
    const bool considered = !args.isEdit && !cancelled &&
                            followUpSwitch(isPermissionIdOn, kSwitchUpiCollect, true) &&
                            plan.received > Decimal{} && isUpiMode(args.paymentModeName);
    const bool openSheet = considered && collectAccountAvailable(accounts, args.paymentMode);
    plan.collectSheet = openSheet && bill != nullptr;

    // This tests openSheet, not the received amount: a UPI payment with no account to collect into
    // can still print.
    plan.autoPrint = !openSheet && !args.isEdit && !cancelled && bill != nullptr &&
                     followUpSwitch(isPermissionIdOn, kSwitchAutoPrint, false) &&
                     args.autoPrint.value_or(false);
    return plan;
}
