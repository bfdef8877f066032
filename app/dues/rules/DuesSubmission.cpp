/*
 * Carries typed rupee amounts into payment requests: parseAmount and paiseOf lead to whole paise,
 * splitOverBills or lockedRequest gives the shares to bills, and _modeEntry writes each part back
 * in rupees.
 */
#include "dues/rules/DuesSubmission.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace duessubmit {

qint64 paiseOf(double rupees) {
    if (!std::isfinite(rupees)) {
        return 0;
    }
    // 0.29 * 100 is 28.999999999999996 in binary, so a plain cast would lose a paisa.
    return qint64(std::llround(rupees * 100));
}

double parseAmount(const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

Json _modeEntry(qint64 mode, qint64 paise, const QString &utr) {
    Json entry = Json::object();
    entry["payment_mode"] = mode;
    if (paise % 100 == 0) {
        entry["amount"] = paise / 100;
    } else {
        entry["amount"] = double(paise) / 100.0;
    }
    if (!utr.isEmpty()) {
        entry["urt"] = utr.toStdString();
    }
    return entry;
}

// The shares are a copy, run down here without touching the caller's. Shares of 300 and 500 paise
// against needs of 400 and 200 give 300 + 100, then 200; the last 200 go to no bill.
QList<BillRequest> splitOverBills(const QList<BillNeed> &bills, QList<MethodShare> shares) {
    QList<BillRequest> requests;
    for (const BillNeed &bill : bills) {
        qint64 need = bill.need;
        if (need < 1) {
            continue;
        }
        BillRequest request{bill.billId, Json::array()};
        for (MethodShare &share : shares) {
            if (need < 1) {
                break;
            }
            if (share.left < 1) {
                continue;
            }
            const qint64 take = std::min(share.left, need);
            share.left -= take;
            need -= take;
            request.payment.push_back(_modeEntry(share.mode, take, share.utr));
        }
        if (!request.payment.empty()) {
            requests.append(std::move(request));
        }
    }
    return requests;
}

BillRequest lockedRequest(const Json &billId, const QList<MethodShare> &shares) {
    BillRequest request{billId, Json::array()};
    for (const MethodShare &share : shares) {
        // No zero check here: a share of 0 still writes an entry.
        request.payment.push_back(_modeEntry(share.mode, share.left, share.utr));
    }
    return request;
}

QString paymentDateOf(const QString &fieldText, const QDate &today) {
    // The C locale reads English month names whatever language the user has set.
    const QDate date = QLocale::c().toDate(fieldText.trimmed(), QStringLiteral("dd MMM yyyy"));
    return (date.isValid() ? date : today).toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace duessubmit
