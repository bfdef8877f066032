/*
 * Reads bill replies into records and writes them back, checking both that nothing is lost and
 * that a single changed value converts or fails as expected. Qt Test fills the table from a _data
 * slot first, then runs the slot of the same name once for each row; that slot only names the
 * record type and the fixture for cases::runCase. The fixture is loaded anew for each row, so
 * patches never add up between rows. What the tables can't show, such as parts that are read but
 * not written and exact sums, is checked directly on the records in the last slot.
 */
#include <QTest>

#include "models/BillDetailsModel.h"
#include "models/BillInvoiceListModel.h"
#include "models/InvoiceList.h"
#include "support/ModelCases.h"

using cases::failsAt;
using cases::readsAs;

class BillsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrips() {
        cases::checkRoundTrip<BillDetailsModel>("bills/bill_details.json");
        // The second pass is off because the written row would be joined again: a prefix INV- kept
        // beside INV-17 would read back as INV-INV-17.
        cases::checkRoundTrip<BillInvoiceListModel>("bills/bill_list.json", false);
        cases::checkRoundTrip<InvoiceList>("bills/invoice_list.json");
    }

    void billCases_data() {
        cases::addColumns();
        // The number is the prefix joined to invoice_id. With the prefix removed only "17" is
        // left, still a text and without a placeholder for the lost part.
        readsAs("number without prefix", "/data/bill/invoice_prefix", "<absent>",
                "/data/bill/invoice_id", R"("17")");
        // Two patches in one row: the first sets the prefix to null, the second removes the
        // number. The joined number is then an empty text, not null.
        readsAs("number with neither part", "/data/bill/invoice_prefix|/data/bill/invoice_id",
                "null|<absent>", "/data/bill/invoice_id", R"("")");
        // The parts are joined as texts, so leading zeros survive: INV- and 0017 give INV-0017.
        // Turning the number into an integer on the way would give INV-17.
        readsAs("text number joined", "/data/bill/invoice_id", R"("0017")", "/data/bill/invoice_id",
                R"("INV-0017")");
        // The default name depends on the value being absent or null, not on it being empty. An
        // empty text that was sent stays empty, as the third of these rows shows.
        readsAs("party name absent", "/data/bill/party_name", "<absent>", "/data/bill/party_name",
                R"("Walk In Customer")");
        readsAs("party name null", "/data/bill/party_name", "null", "/data/bill/party_name",
                R"("Walk In Customer")");
        readsAs("party name empty stays", "/data/bill/party_name", R"("")", "/data/bill/party_name",
                R"("")");
        // The total is read leniently and always written as a fraction: 1180 becomes 1180.0 and
        // the text "1180.50" becomes 1180.5. Letters give null and the rest of the bill still
        // reads.
        readsAs("total whole", "/data/bill/total_amount", "1180", "/data/bill/total_amount",
                "1180.0");
        readsAs("total fraction", "/data/bill/total_amount", "1180.5", "/data/bill/total_amount",
                "1180.5");
        readsAs("total text", "/data/bill/total_amount", R"("1180.50")", "/data/bill/total_amount",
                "1180.5");
        readsAs("total letters", "/data/bill/total_amount", R"("abc")", "/data/bill/total_amount",
                "null");
        // Unlike the total, these two fields take one kind only: a number for subtotal or a text
        // for bill_type fails the whole read.
        failsAt("subtotal number", "/data/bill/subtotal", "1000", "data.bill.subtotal");
        failsAt("bill type text", "/data/bill/bill_type", R"("1")", "data.bill.bill_type");
        // The comparison is made on the dumped text, so 2 and 2.0 are different results. A
        // quantity sent as text is written as 2.0, while a whole JSON number keeps its kind.
        readsAs("qty text", "/data/bill/bill_items/0/qty", R"("2")", "/data/bill/bill_items/0/qty",
                "2.0");
        readsAs("qty fraction", "/data/bill/bill_items/0/qty", "2.5", "/data/bill/bill_items/0/qty",
                "2.5");
        // A whole quantity is the same quantity; rejecting it would void the bill.
        readsAs("qty whole", "/data/bill/bill_items/0/qty", "2", "/data/bill/bill_items/0/qty",
                "2");
        failsAt("qty word", "/data/bill/bill_items/0/qty", R"("two")",
                "data.bill.bill_items[0].qty");
        // The error key carries the index of the line that broke, here 1 for the second line, so a
        // loop that reports the wrong index fails this row.
        failsAt("rate flag", "/data/bill/bill_items/1/rate", "true",
                "data.bill.bill_items[1].rate");
        // 1.0 equals 1 in value but is a fraction by kind, and this flag accepts no fraction.
        failsAt("inventory flag as fraction", "/data/bill/bill_items/0/is_inventory_manage", "1.0",
                "data.bill.bill_items[0].is_inventory_manage");
        failsAt("line no object", "/data/bill/bill_items/0", "3", "data.bill.bill_items[0]");
        failsAt("serial unit id text", "/data/bill/bill_items/1/item/0/imei_id", R"("5")",
                "data.bill.bill_items[1].item[0].imei_id");
        // The charges may come as a text that itself holds JSON. cases::quoted makes the patch a
        // text rather than a list, and looking at index 1 shows that the second charge was decoded
        // too.
        readsAs(
            "charges text of two", "/data/bill/extra_charges",
            cases::quoted(
                R"([{"amount":"50","gst_amount":"9"},{"amount":"20","gst_amount":0,"charge_name":"Packing"}])"),
            "/data/bill/extra_charges/1/charge_name", R"("Packing")");
        // A text holding a single object becomes a list of one. On the way gst_pct 18 turns into
        // the text "18", gst_amount "9.00" into the number 9.0, and the name that wasn't sent is
        // written as null.
        readsAs("charges text of one object", "/data/bill/extra_charges",
                cases::quoted(R"({"amount":"50","gst_pct":18,"gst_amount":"9.00"})"),
                "/data/bill/extra_charges",
                R"([{"amount":"50","gst_pct":"18","gst_amount":9.0,"charge_name":null}])");
        readsAs("charges text null", "/data/bill/extra_charges", R"("null")",
                "/data/bill/extra_charges", "[]");
        readsAs("charges blank text", "/data/bill/extra_charges", R"("  ")",
                "/data/bill/extra_charges", "[]");
        readsAs("charges malformed text", "/data/bill/extra_charges",
                cases::quoted(R"([{"amount":)"), "/data/bill/extra_charges", "[]");
        // Inside a text, one charge that can't be read empties the whole list without an error.
        // The same charge in a real list fails the read at gst_amount, so the two paths must stay
        // apart.
        readsAs("charges text with a broken charge", "/data/bill/extra_charges",
                cases::quoted(R"([{"amount":"50"}])"), "/data/bill/extra_charges", "[]");
        readsAs("charges number", "/data/bill/extra_charges", "5", "/data/bill/extra_charges",
                "[]");
        readsAs("charges object", "/data/bill/extra_charges", R"({"gst_amount":1})",
                "/data/bill/extra_charges", "[]");
        // The missing amount is written as a text of the four letters null, not as a JSON null;
        // the inner quotes in the expected value matter.
        readsAs("charge amount absent", "/data/bill/extra_charges",
                R"([{"gst_amount":"9.00","charge_name":"Delivery"}])",
                "/data/bill/extra_charges/0/amount", R"("null")");
        failsAt("charges list holding a number", "/data/bill/extra_charges", "[1]",
                "data.bill.extra_charges[0]");
        failsAt("charge without gst amount", "/data/bill/extra_charges", R"([{"amount":"50"}])",
                "data.bill.extra_charges[0].gst_amount");
        // Lists that are absent or null are written as [], while the single object extra_data
        // below is written as null.
        readsAs("no lines", "/data/bill/bill_items", "<absent>", "/data/bill/bill_items", "[]");
        readsAs("no payments", "/data/bill/payments", "null", "/data/bill/payments", "[]");
        readsAs("no charges", "/data/bill/extra_charges", "<absent>", "/data/bill/extra_charges",
                "[]");
        readsAs("no table", "/data/bill/extra_data", "<absent>", "/data/bill/extra_data", "null");
        // A table block that isn't an object fails here. The rows of the bill list tolerate the
        // same value, so a reader shared by both would break one of the tables.
        failsAt("table as text", "/data/bill/extra_data", R"("T7")", "data.bill.extra_data");
        failsAt("guest seats text", "/data/bill/extra_data/guests/0/seats", R"("2")",
                "data.bill.extra_data.guests[0].seats");
        readsAs("no invoice date", "/data/bill/invoice_date", "<absent>", "/data/bill/invoice_date",
                "null");
        // The invoice date is written as a day, dropping the time, while createdAt keeps the
        // moment and gains three digits of milliseconds.
        readsAs("invoice date from date-time", "/data/bill/invoice_date",
                R"("2024-05-01T10:15:00Z")", "/data/bill/invoice_date", R"("2024-05-01")");
        readsAs("created gets milliseconds", "/data/bill/createdAt", R"("2024-05-01T10:15:00Z")",
                "/data/bill/createdAt", R"("2024-05-01T10:15:00.000Z")");
        failsAt("invoice date slashes", "/data/bill/invoice_date", R"("01/05/2024")",
                "data.bill.invoice_date");
        failsAt("created number", "/data/bill/createdAt", "1714556700", "data.bill.createdAt");
        readsAs("payment date day form", "/data/bill/payments/0/payment_date",
                R"("2024-05-01T04:45:12.000Z")", "/data/bill/payments/0/payment_date",
                R"("2024-05-01")");
        failsAt("payment mode id text", "/data/bill/payments/0/payment_mode_id", R"("3")",
                "data.bill.payments[0].payment_mode_id");
        // A reply without a bill is valid and reads as none, so code that uses the bill has to
        // check for it first.
        readsAs("no bill", "/data/bill", "null", "/data/bill", "null");
        failsAt("envelope flag as number", "/status", "1", "status");
        failsAt("data as list", "/data", "[]", "data");
    }
    void billCases() { cases::runCase<BillDetailsModel>("bills/bill_details.json"); }

    void billListCases_data() {
        cases::addColumns();
        readsAs("number with neither part", "/data/bills/1/invoice_id", "<absent>",
                "/data/bills/1/invoice_id", R"("")");
        // In a list row a table block of the wrong kind is dropped: the key isn't written at all,
        // not even as null.
        readsAs("table block as text", "/data/bills/0/extra_data", R"("T7")",
                "/data/bills/0/extra_data", "<absent>");
        // The id isn't touched by the patch; finding 5012 there only proves that the row was still
        // read despite the odd block.
        readsAs("table block as list", "/data/bills/0/extra_data", "[1]", "/data/bills/0/id",
                "5012");
        readsAs("table block as number", "/data/bills/0/extra_data", "7", "/data/bills/0/id",
                "5012");
        failsAt("session as text", "/data/bills/0/session_id", R"("91")",
                "data.bills[0].session_id");
        // A text that is no date is tolerated in this field, but a number in its place fails, as
        // the row after it shows.
        readsAs("created text no date", "/data/bills/0/createdAt", R"("soon")", "/data/bills/0/id",
                "5012");
        failsAt("created number", "/data/bills/0/createdAt", "5", "data.bills[0].createdAt");
        // The mode is taken from a whole number or a text holding one. Other values give null
        // instead of an error, and 2.0 counts as a fraction although its value is whole.
        readsAs("last mode text", "/data/bills/0/last_payment_mode", R"("2")",
                "/data/bills/0/last_payment_mode", "2");
        readsAs("last mode letters", "/data/bills/0/last_payment_mode", R"("cash")",
                "/data/bills/0/last_payment_mode", "null");
        readsAs("last mode fraction", "/data/bills/0/last_payment_mode", "2.5",
                "/data/bills/0/last_payment_mode", "null");
        readsAs("last mode whole fraction", "/data/bills/0/last_payment_mode", "2.0",
                "/data/bills/0/last_payment_mode", "null");
        readsAs("no rows", "/data/bills", "<absent>", "/data/bills", "[]");
        failsAt("total as number", "/data/bills/1/total_amount", "240",
                "data.bills[1].total_amount");
        failsAt("return status text", "/data/bills/0/return_status", R"("1")",
                "data.bills[0].return_status");
        readsAs("no invoice date", "/data/bills/0/invoice_date", "<absent>",
                "/data/bills/0/invoice_date", "null");
        failsAt("row no object", "/data/bills/0", R"("x")", "data.bills[0]");
        failsAt("page as text", "/data/page", R"("1")", "data.page");
    }
    void billListCases() { cases::runCase<BillInvoiceListModel>("bills/bill_list.json"); }

    void invoiceListCases_data() {
        cases::addColumns();
        readsAs("no invoices", "/data", "<absent>", "/data", "[]");
        failsAt("invoice number as number", "/data/0/invoice_id", "88", "data[0].invoice_id");
        failsAt("invoice no object", "/data/0", R"("x")", "data[0]");
        // This date is passed through untouched: the number 20240430 comes back as the same number
        // and isn't parsed.
        readsAs("payment date of any kind", "/data/0/payment_date", "20240430",
                "/data/0/payment_date", "20240430");
    }
    void invoiceListCases() { cases::runCase<InvoiceList>("bills/invoice_list.json"); }

    void nestedParts() {
        // Units of a line and its batches are read for the screens but never written.
        const auto reply = cases::loadFixture("bills/bill_details.json");
        QVERIFY(reply);
        const auto model = BillDetailsModel::fromJson(*reply);
        QVERIFY2(model.ok(), qPrintable(model.errorText()));
        // Both data and bill may be none in a valid reply; the dereferences hold because this
        // fixture has them. The references below point into model, which must outlive them.
        const Bill &bill = *model->data->bill;
        QCOMPARE(bill.invoice_id, QStringLiteral("INV-17"));
        const BillItem &rice = bill.bill_items[0];
        QCOMPARE(rice.unit_short_name.value_or(""), QStringLiteral("bag"));
        QCOMPARE(rice.inovicebatch.size(), 1);
        // The decimal keeps the digits it was sent with, so 2.000 doesn't shrink to 2.
        QCOMPARE(rice.inovicebatch[0].batch_qty->toString(), QStringLiteral("2.000"));
        const rules::Json batch = rice.inovicebatch[0].toJson();
        QVERIFY(!batch.contains("unit_name") && !batch.contains("unit_short_name"));
        QCOMPARE(QString::fromStdString(rules::dump(batch["mfg_date"])),
                 QStringLiteral(R"("2024-03-01T00:00:00.000Z")"));
        // Money stays exact: the amounts read as texts add up to the paisa.
        QCOMPARE((*rice.total_amount + *bill.bill_items[1].total_amount).toString(),
                 QStringLiteral("1063.00"));
        QCOMPARE(bill.extra_charges[0].gst_amount.toString(), QStringLiteral("9.00"));
    }
};

// A guiless main needs no display. The moc include after it is required because the Q_OBJECT class
// is defined in a source file.
QTEST_GUILESS_MAIN(BillsTest)
#include "test_bills.moc"
