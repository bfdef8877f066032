#include "InvoiceNumber.h"

#include "models/rules/Converters.h"

QString InvoiceNumber::join(const rules::Json &bill) {
    QString number;
    for (const char *key : {"invoice_prefix", "invoice_id"}) {
        const rules::Json &part = rules::valueAt(bill, key);
        if (!part.is_null()) {
            number += rules::textForm(part);
        }
    }
    return number;
}
