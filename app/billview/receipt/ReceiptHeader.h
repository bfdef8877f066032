#pragma once

#include <QLocale>

#include "billview/receipt/ReceiptTexts.h"
#include "models/rules/Converters.h"

// The top of both thermal layouts: the business lines, then the bill's and the party's
// rows. Writer offers printCentered(text) and printRow(label, value).
namespace receipt {

struct HeaderRules {
    bool gstNumbers = true;  // the business's and the party's GST number
    bool trimCity = false;
    QString walkInName;  // the party name of a bill without a party
};

// The title, business name, phone, GST number, place and legal lines. A business contact
// list that is no JSON leaves out the phone line only.
template <class Writer>
void writeBusinessLines(Writer &w, const BillFigures &figures, const Bill &bill,
                        const QList<LegalRow> &legalRows, const HeaderRules &layout) {
    w.printCentered(BillFigures::_invoiceTitle(&bill));
    w.printCentered(bill.bussiness_name.value_or(QStringLiteral("Business")));
    if (figures._showMobileNumber()) {
        if (const std::optional<QString> phone = businessPhone(bill.contact_details)) {
            w.printCentered(QStringLiteral("MOBILE: ") + *phone);
        }
    }
    const QString businessGst = text(bill.bussiness_gst_number);
    if (layout.gstNumbers && !businessGst.isEmpty()) {
        w.printCentered(QStringLiteral("GST: ") + businessGst);
    }
    const QString city =
        layout.trimCity ? text(bill.bussiness_city).trimmed() : text(bill.bussiness_city);
    const QString place = city.isEmpty() ? text(bill.address_1) : city;
    if (!place.isEmpty()) {
        w.printCentered(QStringLiteral("ADD: ") + place);
    }
    for (const LegalRow &legal : legalRows) {
        w.printCentered(legal.label + QStringLiteral(": ") + legal.value);
    }
}

// Invoice number, date and time, the party's name, phone, address and GST number, and the
// table of a dine-in bill; each only when it has a value.
template <class Writer>
void writeBillRows(Writer &w, const BillFigures &figures, const Bill &bill,
                   const HeaderRules &layout) {
    if (!bill.invoice_id.isEmpty()) {
        w.printRow(QStringLiteral("Invoice ID:"), QLatin1Char('#') + bill.invoice_id);
    }
    if (const auto returned = figures._returnedInvoiceRow()) {
        w.printRow(returned->first, returned->second);
    }
    if (bill.invoice_date && bill.invoice_date->isValid()) {
        const QString date =
            QLocale::c().toString(bill.invoice_date->date(), QStringLiteral("dd-MMM-yyyy"));
        w.printRow(QStringLiteral("Date:"),
                   (date + QLatin1Char(' ') + timeOfDay(text(bill.invoice_time))).trimmed());
    }
    const QString partyName = BillFigures::jsonText(bill.party_name);
    if (!partyName.isEmpty()) {
        w.printRow(QStringLiteral("Party Name:"), partyName);
    } else if (rules::lenientWhole(bill.party_id) == 0) {
        w.printRow(QStringLiteral("Party Name:"), layout.walkInName);
    }
    const QString partyPhone = BillFigures::jsonText(bill.contact_number);
    if (!partyPhone.isEmpty()) {
        w.printRow(QStringLiteral("Party Phone:"), partyPhone);
    }
    const QString partyAddress = BillFigures::jsonText(bill.address);
    if (!partyAddress.isEmpty()) {
        w.printRow(QStringLiteral("Party Address:"), partyAddress);
    }
    const QString partyGst = BillFigures::jsonText(bill.gst_number);
    if (layout.gstNumbers && !partyGst.isEmpty()) {
        w.printRow(QStringLiteral("Party GST:"), partyGst);
    }
    const QString table = bill.extra_data ? text(bill.extra_data->table_name) : QString();
    if (!table.isEmpty()) {
        w.printRow(QStringLiteral("Dine In:"), table);
    }
}

}  // namespace receipt
