/*
 * Finds out whether payments whose replies were lost reached the server, by asking for each bill
 * again and comparing its balance due with the due at sending. findPaymentLanding walks the list
 * one request at a time, with its position, count and completion in one shared Walk. Each reply
 * goes through balanceDueOfBillReply and paymentTaken before the next request starts, and one
 * unreadable bill ends the walk at once as unknown.
 */
#include "state/business/PaymentLanding.h"

#include <memory>

#include "core/gateway/Api.h"
#include "core/gateway/ApiEndPoints.h"
#include "core/gateway/ApiReply.h"
#include "models/rules/Converters.h"

namespace business {

namespace {

using Json = nlohmann::ordered_json;

const Json &landingField(const Json &object, const char *key) {
    static const Json none;
    if (!object.is_object()) {
        return none;
    }
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// Taken when the due fell by the amount (to nothing when more than the due was sent).
bool paymentTaken(const UnsettledPayment &payment, const Decimal &dueNow) {
    // With 500 due and 200 sent, left is 300, so a due of 300 now counts as taken and 500 does
    // not. With 600 sent, left would be -100 and becomes 0, so the bill must be fully paid.
    Decimal left = payment.dueAtSend - payment.amount;
    if (left.isNegative()) {
        left = Decimal();
    }
    return dueNow <= left;
}

}  // namespace

std::optional<Decimal> balanceDueOfBillReply(const ApiReply &reply) {
    if (!reply.answered || !reply.isTrue("status")) {
        return std::nullopt;
    }
    const Json &bill = landingField(landingField(reply.json, "data"), "bill");
    return rules::lenientDecimal(landingField(bill, "balance_due_amount"));
}

void findPaymentLanding(QList<UnsettledPayment> payments, QObject *context,
                        Completion<WriteLanding> found) {
    // One bill after another; each one's finding is kept until all have told.
    struct Walk {
        QList<UnsettledPayment> payments;
        qsizetype next = 0;
        int taken = 0;
        Completion<WriteLanding> found;
    };
    auto walk = std::make_shared<Walk>(Walk{std::move(payments), 0, 0, std::move(found)});
    auto step = std::make_shared<std::function<void()>>();
    *step = [walk, context, weak = std::weak_ptr(step)] {
        // The step holds itself weakly, as a strong hold would be a cycle that never frees it; the
        // pending request's handler keeps it alive between bills.
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (walk->next >= walk->payments.size()) {
            const int count = int(walk->payments.size());
            // An empty list ends as notLanded, and one taken out of two ends as unknown.
            walk->found(walk->taken == count && count > 0 ? WriteLanding::landed
                        : walk->taken == 0                ? WriteLanding::notLanded
                                                          : WriteLanding::unknown);
            return;
        }
        const UnsettledPayment payment = walk->payments.at(walk->next++);
        Api::request(QStringLiteral("payment check Api"), HttpMethod::get,
                     ApiHandler(context,
                                [walk, self, payment](const ApiReply &reply) {
                                    const std::optional<Decimal> due = balanceDueOfBillReply(reply);
                                    if (!due) {
                                        walk->found(WriteLanding::unknown);
                                        return;
                                    }
                                    walk->taken += paymentTaken(payment, *due) ? 1 : 0;
                                    (*self)();
                                }),
                     Json::object(), ApiEndPoints::getbill(payment.bill));
    };
    (*step)();
}

}  // namespace business
