#pragma once

#include <QString>

#include "models/rules/Json.h"
#include "models/rules/Node.h"

// The invoice number of a bill reply: the text forms of `invoice_prefix` and `invoice_id`
// joined with nothing between them, each left out when absent or null. Never fails.
struct InvoiceNumber {
    static QString join(const rules::Json &bill);
    static QString join(const rules::NodeFields &bill);
};
