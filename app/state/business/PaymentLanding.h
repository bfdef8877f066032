#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "core/async/Completion.h"
#include "core/gateway/ApiReply.h"
#include "core/gateway/WriteLanding.h"
#include "models/rules/Decimal.h"

namespace business {

// A payment against one bill whose reply said nothing, as it went out.
struct UnsettledPayment {
    QString bill;       // the bill's id or order code, as bills/getbill takes it
    Decimal dueAtSend;  // what the bill still owed when the amount went out
    Decimal amount;     // what was sent against it
};

// Whether the payments reached the server, read from each bill's due: taken when it fell by
// the amount since the amount went out (to nothing when more than the due was sent), not
// taken when it did not. Compared with the due at that moment, not with today's due alone,
// so a retry never pays twice what was taken. unknown when a bill could not be read, or when
// one request's payments tell different things.
void findPaymentLanding(QList<UnsettledPayment> payments, QObject *context,
                        Completion<WriteLanding> found);

// The bill's balance due in a bills/getbill reply; none when it does not say.
std::optional<Decimal> balanceDueOfBillReply(const ApiReply &reply);

}  // namespace business
