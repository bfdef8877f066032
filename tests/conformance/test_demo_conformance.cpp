/*
 * Reads a demo server's replies, and a set of fixture files, through the app's own model readers
 * and fails on each refused reply or audit finding. initTestCase starts the server as a child
 * process and learns its origin, which each later request needs. The sweep then fetches a table of
 * routes, hands each reply to that route's reader and gathers errors and findings as text lines.
 * The main test sweeps once before writing and again after each write, and the writes pile up on
 * the same server, so their order matters. The fixture test sends no requests and reads its files
 * from a directory named in the environment.
 */
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "expenses/rules/ExpensesRecords.h"
#include "models/BillDetailsModel.h"
#include "models/BillInvoiceListModel.h"
#include "models/CoinHistoryListModel.h"
#include "models/DownLoadExportModel.h"
#include "models/DuePartyListModel.h"
#include "models/ExportHistoryModel.h"
#include "models/GstSlabListModel.h"
#include "models/InvoiceList.h"
#include "models/InvoiceSettingModel.h"
#include "models/LabelPrinterListModel.h"
#include "models/MyBusinessModel.h"
#include "models/PartyListModel.h"
#include "models/PaymentMethodModel.h"
#include "models/PosDashboardModel.h"
#include "models/PosSettingModel.h"
#include "models/PurchaseReportModel.h"
#include "models/PurchaseReturnReportModel.h"
#include "models/ReportEntry.h"
#include "models/RestaurantModels.h"
#include "models/SaleReportModel.h"
#include "models/SaleReturnReportModel.h"
#include "models/SettlementListModel.h"
#include "models/StateListModel.h"
#include "models/StockAuditSummaryModle.h"
#include "models/StockListModel.h"
#include "models/StockLogModel.h"
#include "models/UnitListModel.h"
#include "models/rules/Audit.h"
#include "models/rules/Json.h"
#include "state/business/BillEditGroup.h"

using rules::Json;

namespace {

// A reply read as the app reads it; the error of a reply that does not read.
using Reader = std::function<QString(const Json &reply)>;

// Wraps a model's static fromJson as a Reader, so T needs one whose result tests as a bool and has
// errorText(). The model itself is thrown away: what counts is the error text and whatever the
// reading reported to the audit scope open at that time.
template <class T>
Reader record() {
    return [](const Json &reply) {
        // An empty string means success to sweep() and to the fixture test, so a failed read has
        // to come back with some text.
        const auto read = T::fromJson(reply);
        return read ? QString() : read.errorText();
    };
}

// The single bill: its rows merged per item and unit, then read, as the bill view loads it.
QString readBill(const Json &reply) {
    // The type check below stands for the whole path: a reply with no data, or data with no bill
    // object, ends there as "no bill" instead of reaching the merge.
    const Json &bill = rules::valueAt(rules::valueAt(reply, "data"), "bill");
    if (!bill.is_object()) {
        return QStringLiteral("no bill");
    }
    // The reply is const, so the merged rows go into a copy. The rows are taken from the original
    // bill and replace only bill_items; the other fields stay as they were sent.
    Json copy = bill;
    copy["bill_items"] =
        business::BillEditGroup::groupBillItemsByStockId(rules::valueAt(bill, "bill_items"));
    // BillDetailsModel reads a whole reply, not a bare bill, so the envelope is built again around
    // the copy. Only status and data.bill reach the reader; other keys of the real reply are not
    // looked at here.
    const Json wrapped = {{"status", true}, {"data", {{"bill", std::move(copy)}}}};
    const auto read = BillDetailsModel::fromJson(wrapped);
    return read ? QString() : read.errorText();
}

// Report entries: every row of the page's list.
QString readEntries(const Json &reply) {
    const Json &rows = rules::valueAt(rules::valueAt(reply, "data"), "entries");
    // An empty array passes and yields no findings; only a value that is not an array is an error.
    if (!rows.is_array()) {
        return QStringLiteral("no entries");
    }
    // The row reader starts at the row and knows nothing of the path above it. These steps supply
    // that path, so a finding in the third row is placed under data.entries[2]. They are named
    // variables because each must live until the loop is done.
    const rules::audit::Step data(std::string_view("data"));
    const rules::audit::Step entries(std::string_view("entries"));
    qsizetype index = 0;
    // The row's result is dropped on purpose: rows are judged only by what the audit notes while
    // they are read, so this function has no error text for a single row.
    for (const Json &row : rows) {
        const rules::audit::Step step(index++);
        (void)ReportEntry::fromJson(row);
    }
    return {};
}

// The menu model's reader is called fromMap, so record() cannot wrap it.
QString readMenu(const Json &reply) {
    const auto read = MenuListModel::fromMap(reply);
    return read ? QString() : read.errorText();
}

// One request of the sweep and the reader its reply must satisfy. The path goes into the URL as it
// stands, so its query has to be written ready to send.
struct Route {
    QString path;  // below /api/, with its query
    Reader read;
};

// Every list and record the app reads, for business 42.
QList<Route> readRoutes(const QString &billId, const QString &purchaseId) {
    // The week ends on the day passed to the server as --demo-now, and the writes below use the
    // same date. Move them together, along with the financial year in the expense routes, or the
    // new records may fall outside what the reports ask for.
    const QString week = QStringLiteral("business_id=42&from_date=2026-12-10&to_date=2026-12-17");
    QList<Route> routes = {
        {QStringLiteral("bussiness/my_bussinesses"), record<MyBusinessModel>()},
        {QStringLiteral("bills?business_id=42&page=1&limit=50"), record<BillInvoiceListModel>()},
        {QStringLiteral("bills/getbill/") + billId, readBill},
        {QStringLiteral("bills/getbill/") + purchaseId, readBill},
        {QStringLiteral("bills/pending-settlement?business_id=42&page=1"),
         record<SettlementListModel>()},
        {QStringLiteral("bussiness/party/due-list?business_id=42"), record<DuePartyListModel>()},
        {QStringLiteral("bussiness/party/list?bussiness_id=42"), record<PartyListModel>()},
        {QStringLiteral("product/stock/list?shop_id=42&page=1&limit=1000"),
         record<StockListModel>()},
        {QStringLiteral("bussiness/product/unit_list"), record<UnitListModel>()},
        {QStringLiteral("pos_settings?business_id=42"), record<PosSettingModel>()},
        {QStringLiteral("invoice-settings?bussiness_id=42"), record<InvoiceSettingModel>()},
        {QStringLiteral("label_printers?business_id=42&page=1&limit=20"),
         record<LabelPrinterListModel>()},
        {QStringLiteral("payment/methods/list?bussiness_id=42"), record<PaymentMethodModel>()},
        {QStringLiteral("payment/bank/list?bussiness_id=42"), record<PaymentMethodModel>()},
        {QStringLiteral("bussiness/billing_analytics/42"), record<PosDashboardModel>()},
        {QStringLiteral("common/statelistlist"), record<StateListModel>()},
        {QStringLiteral("common/gst_slabs"), record<GstSlabListModel>()},
        {QStringLiteral("common/get_coin_history?page=1"), record<CoinHistoryListModel>()},
        {QStringLiteral("bills/salereport?") + week, record<SaleReportModel>()},
        {QStringLiteral("bills/purchase/report?") + week, record<PurchaseReportModel>()},
        {QStringLiteral("bills/salereturn/report?") + week, record<SaleReturnReportModel>()},
        {QStringLiteral("bills/purchasereturn/report?") + week,
         record<PurchaseReturnReportModel>()},
        {QStringLiteral("bills/export/preview?business_id=42&range=last7&bill_type=1"),
         record<DownLoadExportModel>()},
        {QStringLiteral("bills/export/history?business_id=42&page=1&limit=10&bill_type=1"),
         record<ExportHistoryModel>()},
        {QStringLiteral("product/stock-audit/logs?shop_id=42&page=1"), record<StockLogModel>()},
        {QStringLiteral("product/stock-audit/summary?shop_id=42"),
         record<StockAuditSummaryModle>()},
        {QStringLiteral("pos/tablelist?business_id=42"), record<RestroTableListModel>()},
        {QStringLiteral("pos/kot/kitchen-display?business_id=42"),
         record<KitchenDisplayListModel>()},
        {QStringLiteral("menu_labels?business_id=42"), readMenu},
        {QStringLiteral(
             "payment/list?bussiness_id=42&reference_type=2&financial_year=2026-27&page=1&"
             "limit=100"),
         record<ExpensesIncomeModel>()},
        {QStringLiteral("payment/summary?reference_type=2&bussiness_id=42&financial_year=2026-27"),
         record<ExpensesSummaryModel>()},
        {QStringLiteral("payment/stats?transaction_type=debit&reference_type=2&bussiness_id=42&"
                        "financial_year=2026-27"),
         record<ExpensesStatModel>()},
        {QStringLiteral("payment/category/list?type=2&reference_id=42"),
         record<ExpensesCategoryModel>()},
    };
    // Adds four routes that differ only in one path segment; "sale" gives
    // bills/sale/entries?business_id=42&from_date=2026-12-10&to_date=2026-12-17&page=1&limit=20.
    // Both arguments go into one arg() call, so the inserted text is not searched again for place
    // markers.
    for (const char *kind : {"sale", "salereturn", "purchase", "purchasereturn"}) {
        routes.append(
            {QStringLiteral("bills/%1/entries?%2&page=1&limit=20").arg(QLatin1String(kind), week),
             readEntries});
    }
    return routes;
}

}  // namespace

// The demo's replies read by the app's own readers, with every default put in place of a
// sent value and every list element left out counted: after the seeded day and after each
// kind of write the app makes, none may be found. A finding names the route and the key.
class DemoConformanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the directory holding the ready file
    // outlasts the process.
    QProcess m_server;
    // Set once by initTestCase and put straight in front of "api/", so the text the server writes
    // has to end in a slash.
    QString m_origin;
    QNetworkAccessManager m_network;

    // The reply's body, or an empty one when it failed or took over 10 s.
    QByteArray call(const QByteArray &method, const QString &path, const Json &body = nullptr) {
        // Makes an asynchronous request look like a plain call: it sends, spins a local event loop
        // until the reply finishes or the time is up, and returns the bytes.
        QNetworkRequest request(QUrl(m_origin + QStringLiteral("api/") + path));
        request.setRawHeader("authorization", "Bearer demo-token");
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        // A null body, which is the default, sends no bytes at all rather than the text "null".
        const QByteArray bytes =
            body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
        // One call serves GET, POST and PUT alike, since the method is passed as text.
        QNetworkReply *reply = m_network.sendCustomRequest(request, method, bytes);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The loop is the timer's context object, so a timer still pending when this function
        // returns goes away with the loop and cannot fire into a dead one.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        // This must be asked before abort(), which finishes a running reply and would make a
        // timeout look like an answer.
        const QByteArray answer = reply->isFinished() ? reply->readAll() : QByteArray();
        // Ends a request that ran out of time and does nothing to one already finished. The reply
        // is released through deleteLater, as Qt asks for network replies.
        reply->abort();
        reply->deleteLater();
        return answer;
    }
    // A body that does not decode becomes a null Json, so a caller can look into the result
    // without a separate error path; sweep() tells this case apart with is_object().
    Json callJson(const QByteArray &method, const QString &path, const Json &body = nullptr) {
        return rules::decode(call(method, path, body)).value_or(Json());
    }

    // Every route read; the findings and failures, one line each.
    QStringList sweep(const QString &billId, const QString &purchaseId) {
        QStringList found;
        // A bad route adds its line and the loop goes on, so a single run lists the trouble of
        // every route.
        for (const Route &route : readRoutes(billId, purchaseId)) {
            const Json reply = callJson("GET", route.path);
            if (!reply.is_object()) {
                found << route.path + QStringLiteral(": no JSON reply");
                continue;
            }
            // A new scope for each route keeps its findings apart from those of the others. It has
            // to be open before the reader runs and be asked before it closes at the end of this
            // pass.
            rules::audit::Scope scope;
            const QString error = route.read(reply);
            if (!error.isEmpty()) {
                found << route.path + QStringLiteral(": not read: ") + error;
            }
            // Findings are gathered even when the reader gave an error, so one route can add
            // several lines.
            for (const rules::audit::Finding &finding : scope.findings()) {
                found << route.path + QStringLiteral(": ") + finding.text();
            }
        }
        return found;
    }

    // Gives 0 when the id is absent or not an integer; an id sent as the string "12" also gives 0.
    static qint64 idIn(const Json &record) {
        const Json &id = rules::valueAt(record, "id");
        return id.is_number_integer() ? id.get<qint64>() : 0;
    }
    // Here data itself is the id: a data of 57 gives "57", while a data object gives an empty
    // string. After a write, an empty string makes the sweep fall back to the seeded sale.
    static QString idOf(const Json &reply) {
        const Json &data = rules::valueAt(reply, "data");
        return data.is_number_integer() ? QString::number(data.get<qint64>()) : QString();
    }

    // A bill saved as the app sends it (the demo reads a JSON body as it reads the form).
    QString saveBill(const Json &fields) { return idOf(send("POST", "bills/save", fields)); }

    // A write the demo must take (status or success true); what it refused is kept.
    Json send(const QByteArray &method, const QString &path, const Json &body) {
        // A refusal is noted, not failed on the spot, because the QtTest check macros leave with a
        // bare return and cannot be used in a function that returns a value. The test loop looks
        // at m_refused after each write.
        Json reply = callJson(method, path, body);
        // Only a JSON true counts: a number 1 or the string "true" is a different type and
        // compares unequal.
        const auto yes = [&reply](const char *key) { return rules::valueAt(reply, key) == true; };
        if (!yes("status") && !yes("success")) {
            m_refused << QString::fromLatin1(method) + QLatin1Char(' ') + path +
                             QStringLiteral(": ") + QString::fromStdString(reply.dump());
        }
        return reply;
    }
    // Lines of method, path and reply. Nothing clears the list, and nothing needs to: the first
    // entry ends the test that made it.
    QStringList m_refused;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Only a name so far. The file does not exist until the server writes it, which is what
        // makes its content usable as the ready signal.
        const QString ready = m_dir.filePath(QStringLiteral("ready"));
        // The server's error output goes straight to the test's own, so a crash at start can be
        // seen in the test log.
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Port 0 lets the system choose a free port, so runs side by side do not collide; that is
        // why the real address has to come back through the ready file.
        m_server.start(
            QStringLiteral("node"),
            {qEnvironmentVariable("TANDIRO_TEST_SERVER_DIR") + QStringLiteral("/server.js"),
             QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
             QStringLiteral("0"), QStringLiteral("--ready-file"), ready, QStringLiteral("--demo"),
             QStringLiteral("--demo-now"), QStringLiteral("2026-12-17T06:30:00.000Z")});
        QVERIFY(m_server.waitForStarted(10000));
        // The server names its origin in the file once it listens.
        const auto origin = [&ready] {
            // A file that cannot be opened yet and one that is still empty both give an empty
            // string, so the wait below simply asks again.
            QFile file(ready);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed()
                                                  : QString();
        };
        // Polls with the event loop running, for at most 20 s, and fails the setup if no origin
        // appears.
        QTRY_VERIFY_WITH_TIMEOUT(!origin().isEmpty(), 20000);
        m_origin = origin();
        QVERIFY(m_origin.startsWith(QLatin1String("http://127.0.0.1:")));
    }
    void cleanupTestCase() {
        m_server.terminate();
        // The server gets 5 s to leave by itself before it is killed. The second wait lets the
        // killed process be collected before its QProcess is destroyed.
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(2000);
        }
    }

    void everyReplyReadsWhole() {
        // Kept in a named variable because the loop below walks inside it.
        const Json bills = callJson("GET", "bills?business_id=42&page=1&limit=100");
        QString saleId;
        QString purchaseId;
        for (const Json &bill : rules::valueAt(rules::valueAt(bills, "data"), "bills")) {
            const qint64 type = rules::valueAt(bill, "bill_type").get<qint64>();
            const QString id = QString::number(rules::valueAt(bill, "id").get<qint64>());
            // The first bill of each type wins and later ones are passed over. Type 1 is what the
            // sale below is saved with, type 3 the purchase.
            if (type == 1 && saleId.isEmpty()) {
                saleId = id;
            } else if (type == 3 && purchaseId.isEmpty()) {
                purchaseId = id;
            }
        }
        // Both ids become part of a route's path, so the sweep makes no sense without them.
        QVERIFY(!saleId.isEmpty() && !purchaseId.isEmpty());
        // This sweep comes before any write, so what it finds belongs to the seeded data and
        // cannot be blamed on a write.
        QStringList found = sweep(saleId, purchaseId);
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("seeded day:\n") + found.join('\n')));

        // Items to bill: one of each tracking.
        const Json stock = rules::valueAt(
            rules::valueAt(callJson("GET", "product/stock/list?shop_id=42&page=1&limit=1000"),
                           "data"),
            "data");
        Json plain;
        Json batched;
        // Takes the first fitting row of each kind. The plain one must have its stock managed, as
        // it is sold, returned and then counted below; the batched one goes into the purchase.
        for (const Json &row : stock) {
            const std::string tracking = rules::valueAt(row, "tracking_type").get<std::string>();
            if (tracking == "none" && plain.is_null() &&
                rules::valueAt(row, "is_inventory_manage") == 1) {
                plain = row;
            } else if (tracking == "batch" && batched.is_null()) {
                batched = row;
            }
        }
        QVERIFY(plain.is_object() && batched.is_object());
        // Indexing a const Json is not checked, so the batched row needs at least one unit and one
        // batch.
        const Json unit = rules::valueAt(batched, "units")[0];
        const Json batch = rules::valueAt(batched, "batches")[0];
        // Builds one bill line in the row's first unit. The quantity goes out twice, as text and
        // as a number: a qty of 2 gives quantity "2" and stock_reduce_qty 2. Batches are an array
        // in either case, empty for the plain item.
        const auto line = [](const Json &row, int qty, const Json &batches) {
            return Json{{"stock_id", row["stock_id"]},
                        {"quantity", std::to_string(qty)},
                        {"product_name", row["product_name"]},
                        {"rate", 10},
                        {"hsn", row["hsn"]},
                        {"gst_pct", 5},
                        {"unit_id", row["units"][0]["unit_id"]},
                        {"stock_reduce_qty", qty},
                        {"imei_items", Json::array()},
                        {"batch", batches}};
        };

        // A named step: the label goes into failure messages, and make runs once, when its turn
        // comes in the list.
        struct Write {
            const char *what;
            std::function<QString()> make;  // the bill to read after it, or empty
        };
        // Filled by the first write and used by the payment further down. The lambdas hold it by
        // reference, so the sale has to stay ahead of the payment.
        QString newSale;
        const QList<Write> writes = {
            {"a sale",
             [&] {
                 // The products travel as JSON text inside the JSON body, hence the dump(). Two at
                 // a rate of 10 make 20 and only 5.00 is received, which leaves something for the
                 // later payment of 1.00.
                 return newSale = saveBill(
                            {{"bussiness_id", "42"},
                             {"bill_type", "1"},
                             {"status", "1"},
                             {"payment_mode", "11"},
                             {"received_amount", "5.00"},
                             {"products", Json::array({line(plain, 2, Json::array())}).dump()}});
             }},
            {"a purchase with a batch of its own and a new one",
             [&] {
                 // The two batches hold 2 and 3, which add up to the 5 on the purchase line;
                 // change them together. The first repeats the item's existing batch, the second
                 // brings a number of its own.
                 const Json batches = Json::array({{{"batch_id", batch["batch_id"]},
                                                    {"batch_number", batch["batch_number"]},
                                                    {"qty", 2},
                                                    {"unit", unit["unit_short_name"]},
                                                    {"unit_id", unit["unit_id"]},
                                                    {"base_qty", 2},
                                                    {"price", 10}},
                                                   {{"batch_id", ""},
                                                    {"batch_number", "NEW-7"},
                                                    {"qty", 3},
                                                    {"unit", unit["unit_short_name"]},
                                                    {"unit_id", unit["unit_id"]},
                                                    {"base_qty", 3},
                                                    {"price", 10}}});
                 return saveBill({{"bussiness_id", "42"},
                                  {"bill_type", "3"},
                                  {"status", "1"},
                                  {"party_id", "0"},
                                  {"received_amount", "0"},
                                  {"products", Json::array({line(batched, 5, batches)}).dump()}});
             }},
            {"a sale return",
             [&] {
                 // Gives back one plain item against the seeded sale, not the new one. The id
                 // returned is that of the return bill, so the sweep reads that bill.
                 return saveBill(
                     {{"bussiness_id", "42"},
                      {"bill_type", "2"},
                      {"status", "1"},
                      {"ref_bill_id", saleId.toStdString()},
                      {"payment_status", "cash"},
                      {"products", Json::array({line(plain, 1, Json::array())}).dump()}});
             }},
            {"a payment collected",
             [&] {
                 // The bill id goes out as a number in an array, so the text kept in newSale is
                 // converted back.
                 send("POST", "bills/multipayment/add",
                      {{"bill_id", Json::array({newSale.toLongLong()})},
                       {"payment", Json::array({{{"amount", "1.00"}, {"payment_mode", 21}}})},
                       {"payment_date", "2026-12-17"}});
                 // No new bill came of this, but the sale changed, so the sweep is told to read it
                 // again.
                 return newSale;
             }},
            {"a party",
             [&] {
                 send("POST", "bussiness/party/save",
                      {{"bussiness_id", 42},
                       {"party_name", "Ravi Kumar"},
                       {"contact_number", "9800011122"},
                       {"party_type", 1}});
                 return QString();
             }},
            {"an expense",
             [&] {
                 // The type, direction and date match what the expense routes ask for, so their
                 // lists and totals are read again with this entry in place.
                 send("POST", "payment/upsert",
                      {{"reference_type", "2"},
                       {"bussiness_id", "42"},
                       {"income_expense_category_id", "401"},
                       {"total_amount", "120.50"},
                       {"payment_mode_id", "11"},
                       {"payment_date", "2026-12-17"},
                       {"transaction_type", "debit"},
                       {"remark", "Tea"}});
                 return QString();
             }},
            {"a UPI ID alone",
             [&] {
                 send("POST", "payment/bank/upsert",
                      {{"bussiness_id", 42},
                       {"payment_method_id", 4},
                       {"name", ""},
                       {"bank_name", ""},
                       {"account_holder", ""},
                       {"account_no", ""},
                       {"ifsc", ""},
                       {"branch", ""},
                       {"account_type", "1"},
                       {"upi_id", "counter@okaxis"},
                       {"provider_name", "Axis"}});
                 return QString();
             }},
            {"a kitchen order with a cancelled dish, finalized",
             [&] {
                 // Takes the third table. It is held as a copy because the reply it comes from is
                 // a temporary that ends with this statement.
                 const Json table =
                     rules::valueAt(callJson("GET", "pos/tablelist?business_id=42"), "data")[2];
                 const Json opened = send("POST", "pos/session/open",
                                          {{"business_id", "42"},
                                           {"table_id", std::to_string(idIn(table))},
                                           {"guest_count", "2"},
                                           {"guest_label", "Guest 1"}});
                 // The session id links the steps that follow: the order is sent under it, the
                 // kitchen display is searched for it, and the finalize path contains it.
                 const Json session = rules::valueAt(
                     rules::valueAt(rules::valueAt(opened, "data"), "guest"), "session_id");
                 // Starts as an array, so it is sent as one whatever the loop finds. Two dishes
                 // are taken so that one is left on the order when the other is cancelled.
                 Json items = Json::array();
                 for (const Json &row : stock) {
                     if (rules::valueAt(row, "pos_type") == "restaurant" && items.size() < 2) {
                         items.push_back({{"stock_id", row["stock_id"]},
                                          {"product_name", row["product_name"]},
                                          {"unit_id", row["units"][0]["unit_id"]},
                                          {"qty", 2},
                                          {"rate", row["sale_price"]}});
                     }
                 }
                 send("POST", "pos/kot",
                      {{"business_id", 42}, {"session_id", session}, {"items", items}});
                 const Json kitchen = callJson("GET", "pos/kot/kitchen-display?business_id=42");
                 // The display can hold other sessions, so only the entry whose id equals this
                 // session is touched, and of its lines only the first.
                 for (const Json &open : rules::valueAt(kitchen, "data")) {
                     if (rules::valueAt(open, "id") == session) {
                         const Json &lines = open["tables"][0]["guest"]["bill"]["items"];
                         send("PUT", "pos/kot/bulk/update",
                              {{"item_ids", std::to_string(idIn(lines[0]))},
                               {"status", "5"},
                               {"business_id", "42"}});
                     }
                 }
                 const Json done =
                     send("PUT",
                          QStringLiteral("pos/kot/session/%1/finalize").arg(session.get<qint64>()),
                          {{"business_id", "42"}, {"paid", false}, {"party_id", "0"}});
                 // The finalize reply holds the bill's id as text one level deeper than a saved
                 // bill does, at data.data, so idOf() cannot fetch it.
                 const Json code = rules::valueAt(rules::valueAt(done, "data"), "data");
                 return code.is_string() ? QString::fromStdString(code.get<std::string>())
                                         : QString();
             }},
            {"an export",
             [&] {
                 // The history reply asked for afterwards is dropped here. The sweep that follows
                 // asks the same route a second time and reads that answer.
                 send("POST", "bills/export/base64",
                      {{"business_id", "42"},
                       {"range", "last7"},
                       {"bill_type", "1"},
                       {"type", "2"}});
                 // Pending, then ready.
                 callJson("GET", "bills/export/history?business_id=42&page=1&limit=10&bill_type=1");
                 return QString();
             }},
            {"a stock count",
             [&] {
                 // Counts the same plain item that was sold and returned above; the sweep then
                 // reads the audit log and summary routes again.
                 send("POST", "product/stock-audit/settle",
                      {{"shop_id", 42},
                       {"stock_id", plain["stock_id"]},
                       {"actual_qty", 7},
                       {"reason_id", 2},
                       {"note", "Recounted"}});
                 return QString();
             }},
        };
        // Nothing is reset between writes, so each sweep sees the sum of all writes so far, and
        // the first failure ends the test with the later ones unmade.
        for (const Write &write : writes) {
            const QString bill = write.make();
            // Checked before the sweep, so a refused write is reported under its own label rather
            // than through whatever the sweep finds next.
            QVERIFY2(
                m_refused.isEmpty(),
                qPrintable(QStringLiteral("%1 refused: ").arg(write.what) + m_refused.join('\n')));
            // A write that returns no bill has the seeded sale read again. The second id stays the
            // seeded purchase throughout; the new purchase is read through the first.
            found = sweep(bill.isEmpty() ? saleId : bill, purchaseId);
            QVERIFY2(found.isEmpty(),
                     qPrintable(QStringLiteral("after %1:\n").arg(write.what) + found.join('\n')));
        }
    }

    // The fixtures the test server answers with when no test scripts a route, read the same
    // way.
    void servedFixturesReadWhole() {
        // Each file is paired with the reader for the reply it stands in for. Unlike the route
        // table, the invoice list is read here by InvoiceList.
        const QList<std::pair<const char *, Reader>> fixtures = {
            {"bills/invoice_list.json", record<InvoiceList>()},
            {"business_state/businesses.json", record<MyBusinessModel>()},
            {"coins/coin_history.json", record<CoinHistoryListModel>()},
            {"common/bank_list.json", record<PaymentMethodModel>()},
            {"common/payment_methods.json", record<PaymentMethodModel>()},
            {"common/pos_settings.json", record<PosSettingModel>()},
            {"dues/due_party_list.json", record<DuePartyListModel>()},
            {"expenses/categories.json", record<ExpensesCategoryModel>()},
            {"expenses/stats.json", record<ExpensesStatModel>()},
            {"expenses/summary.json", record<ExpensesSummaryModel>()},
            {"exports/export_history.json", record<ExportHistoryModel>()},
            {"invoice_settings/invoice_settings.json", record<InvoiceSettingModel>()},
            {"label_printers/label_printers.json", record<LabelPrinterListModel>()},
            {"parties/party_list.json", record<PartyListModel>()},
            {"pos/dashboard.json", record<PosDashboardModel>()},
            {"product_form/units.json", record<UnitListModel>()},
            {"references/gst_slabs.json", record<GstSlabListModel>()},
            {"report_entries/sale_entries.json", readEntries},
            {"reports/purchase_report.json", record<PurchaseReportModel>()},
            {"reports/purchase_return_report.json", record<PurchaseReturnReportModel>()},
            {"reports/sale_report.json", record<SaleReportModel>()},
            {"reports/sale_return_report.json", record<SaleReturnReportModel>()},
            {"restaurant/kitchen_display.json", record<KitchenDisplayListModel>()},
            {"restaurant/menu_labels.json", readMenu},
            {"restaurant/tablelist.json", record<RestroTableListModel>()},
            {"stock/stock_list.json", record<StockListModel>()},
            {"stock_audit/logs.json", record<StockLogModel>()},
            {"stock_audit/summary.json", record<StockAuditSummaryModle>()},
        };
        QStringList found;
        for (const auto &[name, read] : fixtures) {
            QFile file(qEnvironmentVariable("TANDIRO_FIXTURES") + QLatin1Char('/') +
                       QLatin1String(name));
            // A file that cannot be opened counts as a finding, so a renamed fixture fails the
            // test instead of dropping out of it.
            if (!file.open(QIODevice::ReadOnly)) {
                found << QLatin1String(name) + QStringLiteral(": missing");
                continue;
            }
            // Text that does not decode reaches the reader as null, and it is then up to the
            // reader's error to report it.
            const Json reply = rules::decode(file.readAll()).value_or(Json());
            // Opened anew for each file, so a finding is listed under the file that caused it.
            rules::audit::Scope scope;
            const QString error = read(reply);
            if (!error.isEmpty()) {
                found << QLatin1String(name) + QStringLiteral(": not read: ") + error;
            }
            for (const rules::audit::Finding &finding : scope.findings()) {
                found << QLatin1String(name) + QStringLiteral(": ") + finding.text();
            }
        }
        // Two values these fixtures send on purpose, so that tests see the lenient reading at
        // work: a count written as a word, a bill without a date. Anything else fails.
        for (const char *meant :
             {"expenses/summary.json: data.payment_modes[4].transaction_count: defaulted",
              "reports/purchase_report.json: data.recent_purchase_bills[1].invoice_date: "
              "defaulted"}) {
            // Takes out one line at most, and only on an exact match of the whole text. If the
            // same finding turned up twice, or at another index, the rest would still fail the
            // test.
            found.removeOne(QLatin1String(meant));
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }
};

// Runs on a QCoreApplication: the network and the event loops need one, but nothing here needs a
// display.
QTEST_GUILESS_MAIN(DemoConformanceTest)
#include "test_demo_conformance.moc"
