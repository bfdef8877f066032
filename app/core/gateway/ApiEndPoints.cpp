/*
 * Builds relative API paths as plain text, with no leading slash; nothing is sent here and no
 * state is kept between calls. Text arguments become a PathValue, are percent-encoded by segment()
 * or query() through two short helpers, and are then joined to fixed pieces of path. The label
 * printer paths take whole numbers instead and fill numbered markers, since digits need no
 * encoding. Optional query pairs are appended only after a first pair has been written, so every
 * later piece can start with "&".
 */
#include "core/gateway/ApiEndPoints.h"

#include <QUrl>

// The encoder turns the text into UTF-8 and escapes everything but ASCII letters, digits and
// "-._~", so its output is pure ASCII and fromLatin1 loses nothing. "A/B 1" becomes "A%2FB%201",
// which stays one segment. An empty text gives an empty segment.
QString PathValue::segment() const {
    return QString::fromLatin1(QUrl::toPercentEncoding(m_text));
}

// Yields the same text as segment(). Because "&", "=" and "+" are escaped too, "a&b=1" becomes
// "a%26b%3D1" and stays a single value; a space becomes "%20", not "+".
QString PathValue::query() const {
    return QString::fromLatin1(QUrl::toPercentEncoding(m_text));
}

namespace {

QString seg(const PathValue &value) {
    return value.segment();
}
// Taking a PathValue lets callers pass a QString directly: it converts implicitly and is encoded
// on the way.
QString q(const PathValue &value) {
    return value.query();
}

}  // namespace

QString ApiEndPoints::KitchenDisplayList(const PathValue &businessId) {
    return QStringLiteral("pos/kot/kitchen-display?business_id=") + q(businessId);
}

QString ApiEndPoints::RestroTableList(const PathValue &businessId) {
    return QStringLiteral("pos/tablelist?business_id=") + q(businessId);
}

QString ApiEndPoints::possetting(const PathValue &businessId) {
    return QStringLiteral("pos_settings?business_id=") + q(businessId);
}

QString ApiEndPoints::posdashborad(const PathValue &businessId) {
    return QStringLiteral("bussiness/billing_analytics/") + seg(businessId);
}

QString ApiEndPoints::Singlepermission(const PathValue &deviceId) {
    return QStringLiteral("permission/") + seg(deviceId);
}

QString ApiEndPoints::Foodmenu_labels(const PathValue &businessId) {
    return QStringLiteral("menu_labels?business_id=") + q(businessId);
}

QString ApiEndPoints::MenulablesUpdate(const PathValue &labelId) {
    return QStringLiteral("menu_labels/") + seg(labelId);
}

// The page size is fixed at 20; business 7, page 2 gives
// "label_printers?business_id=7&page=2&limit=20".
QString ApiEndPoints::LabelPrinterList(qint64 businessId, qint64 page) {
    return QStringLiteral("label_printers?business_id=%1&page=%2&limit=20")
        .arg(businessId)
        .arg(page);
}

// Both arguments are qint64, so swapping them still compiles: the profile goes into the path and
// the business into the query, as in "label_printers/3?business_id=7" for (3, 7).
QString ApiEndPoints::LabelPrinterOne(qint64 profileId, qint64 businessId) {
    return QStringLiteral("label_printers/%1?business_id=%2").arg(profileId).arg(businessId);
}

QString ApiEndPoints::LabelPrinterDefault(qint64 profileId) {
    return QStringLiteral("label_printers/%1/default").arg(profileId);
}

QString ApiEndPoints::LabelPrinterUpdate(qint64 profileId) {
    return QStringLiteral("label_printers/%1").arg(profileId);
}

QString ApiEndPoints::Kitchensettlebill(const PathValue &sessionId) {
    return QStringLiteral("pos/kot/session/") + seg(sessionId) + QStringLiteral("/finalize");
}

QString ApiEndPoints::SettleBill(const PathValue &orderId) {
    return QStringLiteral("bills/settle/") + seg(orderId);
}

QString ApiEndPoints::getbill(const PathValue &orderId) {
    return QStringLiteral("bills/getbill/") + seg(orderId);
}

QString ApiEndPoints::DeleteGuest(const PathValue &guestId) {
    return QStringLiteral("pos/guestdelete/") + seg(guestId);
}

QString ApiEndPoints::DeleteTable(const PathValue &tableId) {
    return QStringLiteral("pos/table/") + seg(tableId);
}

QString ApiEndPoints::RestroAddGuest() {
    return QStringLiteral("pos/session/open");
}

QString ApiEndPoints::RestroTableCreate() {
    return QStringLiteral("pos/upsert");
}

QString ApiEndPoints::RestroTableMerge() {
    return QStringLiteral("pos/table/merge");
}

QString ApiEndPoints::WalkinSettleBill() {
    return QStringLiteral("bills/payment/settle");
}

QString ApiEndPoints::MenulablesCreate() {
    return QStringLiteral("menu_labels");
}

QString ApiEndPoints::MenulablesReorder() {
    return QStringLiteral("menu_labels/reorder");
}

QString ApiEndPoints::export_history_download(const PathValue &exportId) {
    return QStringLiteral("bills/export/history/") + seg(exportId) +
           QStringLiteral("/download-base64");
}

QString ApiEndPoints::LicensesUpsert(const PathValue &businessId) {
    return QStringLiteral("license/business/") + seg(businessId) + QStringLiteral("/licenses");
}

QString ApiEndPoints::PaymentBankList(const PathValue &businessId) {
    return QStringLiteral("payment/bank/list?bussiness_id=") + q(businessId);
}

// The business id travels as reference_id here, unlike in the other payment paths.
QString ApiEndPoints::ExpensesCategoryList(const PathValue &businessId) {
    return QStringLiteral("payment/category/list?type=2&reference_id=") + q(businessId);
}

QString ApiEndPoints::ExpensesIncomeDelete(const PathValue &entryId) {
    return QStringLiteral("payment/delete/") + seg(entryId);
}

QString ApiEndPoints::ExpensesIncomeList(const PathValue &businessId, const QString &financialYear,
                                         qint64 page, qint64 limit) {
    // Joined with + rather than arg(): an encoded value such as "2024%2F25" contains "%2", which a
    // later arg() would take for a marker.
    return QStringLiteral("payment/list?bussiness_id=") + q(businessId) +
           QStringLiteral("&reference_type=2&financial_year=") + q(financialYear) +
           QStringLiteral("&page=") + QString::number(page) + QStringLiteral("&limit=") +
           QString::number(limit);
}

QString ApiEndPoints::ExpensesStats(const PathValue &businessId, const QString &fromDate,
                                    const QString &toDate, const QString &transactionType) {
    // transaction_type comes first and is written even when empty, so the date pairs can be left
    // out independently. With only toDate "B", type "1" and business 5 the result is
    // "payment/stats?transaction_type=1&to_date=B&reference_type=2&bussiness_id=5".
    QString path = QStringLiteral("payment/stats?transaction_type=") + q(transactionType);
    if (!fromDate.isEmpty()) {
        path += QStringLiteral("&from_date=") + q(fromDate);
    }
    if (!toDate.isEmpty()) {
        path += QStringLiteral("&to_date=") + q(toDate);
    }
    return path + QStringLiteral("&reference_type=2&bussiness_id=") + q(businessId);
}

QString ApiEndPoints::ExpensesSummary(const PathValue &businessId, const QString &day,
                                      const QString &financialYear, const QString &fromDate,
                                      const QString &toDate, const QString &view) {
    // Unlike in ExpensesStats, empty dates keep their keys here, giving "&from_date=&to_date=".
    QString path = QStringLiteral("payment/summary?reference_type=2&bussiness_id=") +
                   q(businessId) + QStringLiteral("&from_date=") + q(fromDate) +
                   QStringLiteral("&to_date=") + q(toDate) + QStringLiteral("&view=") + q(view);
    // A null QString counts as empty too, so either form leaves the pair out.
    if (!day.isEmpty()) {
        path += QStringLiteral("&date=") + q(day);
    }
    return path + QStringLiteral("&financial_year=") + q(financialYear);
}
