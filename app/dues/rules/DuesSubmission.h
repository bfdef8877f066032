#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "models/rules/JsonInstances.h"

// How the dues collection form turns the amounts typed per payment account into one
// payment request per bill: everything in whole paise, split greedily in order.
namespace duessubmit {

using Json = nlohmann::ordered_json;

// Rupees to paise, halves away from zero (0.29 gives 29).
qint64 paiseOf(double rupees);
// A typed amount: the trimmed text as a decimal, 0 when it does not read.
double parseAmount(const QString &text);

// One payment account's amount, not yet given to a bill.
struct MethodShare {
    qint64 mode = 0;  // the account's id
    qint64 left = 0;  // paise
    QString utr;      // empty for a cash account
};

// {payment_mode, amount, urt?}: the amount an integer when the paise make whole rupees,
// else a decimal; urt only with a reference.
Json _modeEntry(qint64 mode, qint64 paise, const QString &utr);

// One bill of an open-mode split: its id as the bill holds it and the paise it needs.
struct BillNeed {
    Json billId;
    qint64 need = 0;
};
struct BillRequest {
    Json billId;
    Json payment = Json::array();
};

// The shares walked in order across the bills in order; a bill with less than a paisa
// needed, or that got nothing, sends no request.
QList<BillRequest> splitOverBills(const QList<BillNeed> &bills, QList<MethodShare> shares);
// Locked mode: the one bill takes every share whole.
BillRequest lockedRequest(const Json &billId, const QList<MethodShare> &shares);

// "dd MMM yyyy" as "yyyy-MM-dd"; today when the text does not read.
QString paymentDateOf(const QString &fieldText, const QDate &today);

}  // namespace duessubmit
