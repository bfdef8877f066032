#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

#include "billview/figures/BillFigures.h"
#include "billview/receipt/EscPosBuilder.h"
#include "billview/receipt/InvoiceReceipt.h"
#include "core/async/Completion.h"

// The receipt the counter prints for a table bill a waiter asked for: the header lines as
// pictures, the body as Latin-1 text in columns, no UPI code and no balance line. Lines
// the code table cannot hold (a Hindi item or party name) become pictures too, so such a
// bill still prints. Built on the same builder as the sale receipt.
class CounterReceipt {
public:
    using Result = InvoiceReceipt::Result;

    struct Sources {
        BillViewSettings settings;
        // The counter prints on 80 mm paper; 58 mm lays the same rows on the narrow line.
        EscPosBuilder::Paper paper = EscPosBuilder::Paper::Mm80;
        QString imageBase;                      // prefix of the logo path; empty: Urls::baseurl()
        InvoiceReceipt::ImageFetch fetchImage;  // empty: the plain 10 s GET
    };

    // The whole receipt; `done` gets it once the logo (when one is printed) has arrived or
    // failed, on a later turn; skipped when the context is gone.
    static void buildInvoiceBytes(const BillDetailsModel &reply, const Sources &sources,
                                  Completion<Result> done);
    // The same with the logo already at hand (none prints no logo).
    static Result buildWithLogo(const BillDetailsModel &reply, const Sources &sources,
                                const std::optional<QImage> &logo);
};
