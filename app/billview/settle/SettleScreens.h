#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "models/rules/JsonInstances.h"

class QWidget;

// What the settlement screens and the bill cards open that belongs to other subsystems:
// the bill view and the dues collection sheet. Each factory makes a new screen without a
// parent; one left empty makes a placeholder page with the screen's name. The start-up
// fills them.
struct SettleBillViewRequest {
    QString billId;  // the bill's order id
    bool isNewBill = false;
    bool autoPrint = false;
    std::optional<QString> receivedAmount;
};

// What the dues collection sheet gets from a bill card's Pay.
struct PayRecoveryRequest {
    nlohmann::ordered_json bill;  // {id, order_id, balance_due_amount, ...} as the row holds them
    QString billTypes;
    QString partyId;
    bool refreshPartyPayments = true;
};

struct SettleScreens {
    std::function<QWidget *(const SettleBillViewRequest &)> billInvoiceScreen;
    std::function<QWidget *(const PayRecoveryRequest &)> payRecovery;
};
SettleScreens &settleScreens();

QWidget *makeSettleBillView(const SettleBillViewRequest &request);
QWidget *makePayRecovery(const PayRecoveryRequest &request);

// Gives the restaurant state its loading dialog and the bill view it opens after a
// settled table bill. Run once at start-up.
void installSettleScreens();
