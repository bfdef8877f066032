#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "models/BillDetailsModel.h"
#include "models/PaymentMethodModel.h"
#include "models/rules/Decimal.h"

// What the opener of the bill view gives it. Flags and texts it does not give stay absent.
struct BillInvoiceArgs {
    QString billId;
    std::optional<bool> isNewBill;
    std::optional<bool> autoPrint;
    bool isEdit = false;
    std::optional<QString> paymentMode;      // id of the payment account sent with the save
    std::optional<QString> paymentModeName;  // "Cash", "UPI", ...
    std::optional<QString> receivedAmount;
};

// Which follow-ups a newly saved bill gets, decided once its data are loaded. At most one
// of the collect sheet and the automatic print starts: with the sheet, printing waits for
// the confirmed payment.
struct BillFollowUpPlan {
    bool partyChat = false;
    bool collectSheet = false;
    bool autoPrint = false;
    Decimal received{};
};

class BillFollowUps {
public:
    static constexpr qint64 kSwitchAutoPrint = 3;
    static constexpr qint64 kSwitchPartyChat = 4;
    static constexpr qint64 kSwitchUpiCollect = 11;

    using SwitchReader = std::function<bool(qint64 id, bool defaultValue)>;

    // "upi" anywhere in the name once trimmed, lower-cased and without blanks.
    static bool isUpiMode(const std::optional<QString> &paymentModeName);
    // The received amount; 0 when absent or not a number.
    static Decimal receivedOf(const std::optional<QString> &receivedAmount);

    static bool hasUpi(const PaymentMethodResult &account);
    static std::optional<PaymentMethodResult> _isSelectedAccount(
        const QList<PaymentMethodResult> &accounts, const std::optional<QString> &paymentMode);
    static bool _sameGroupUpi(const QList<PaymentMethodResult> &accounts,
                              const PaymentMethodResult &selected);
    // Whether the collect sheet has an account to collect into.
    static bool collectAccountAvailable(const QList<PaymentMethodResult> &accounts,
                                        const std::optional<QString> &paymentMode);

    // bill is the loaded bill, none when the load failed. An empty reader takes each
    // switch's default.
    static BillFollowUpPlan plan(const BillInvoiceArgs &args, const Bill *bill,
                                 const SwitchReader &isPermissionIdOn,
                                 const QList<PaymentMethodResult> &accounts);
};
