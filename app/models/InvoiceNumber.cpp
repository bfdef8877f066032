#include "InvoiceNumber.h"

#include "models/rules/Converters.h"

namespace {

template <class Bill>
QString joined(const Bill &bill) {
    QString number;
    for (const char *key : {"invoice_prefix", "invoice_id"}) {
        const auto &part = rules::valueAt(bill, key);
        if (!part.is_null()) {
            number += rules::textForm(part);
        }
    }
    return number;
}

}  // namespace

QString InvoiceNumber::join(const rules::Json &bill) {
    return joined(bill);
}

QString InvoiceNumber::join(const rules::NodeFields &bill) {
    return joined(bill);
}
