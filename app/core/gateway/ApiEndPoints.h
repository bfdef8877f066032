#pragma once

#include <QString>

#include <concepts>

// An id or text that goes into a path: its decimal or text form, percent-encoded
// when inserted, so a value holding "/", "?", "&" or "#" cannot change the path.
// A value of "." or ".." cannot be encoded away (URLs resolve it even as "%2E");
// the gateway refuses such paths instead.
class PathValue {
public:
    PathValue(const QString &text) : m_text(text) {}
    PathValue(const char *text) : m_text(QString::fromUtf8(text)) {}
    template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>) PathValue(I number)
        : m_text(QString::number(number)) {}

    const QString &text() const { return m_text; }
    // As one path segment or as a query value.
    QString segment() const;
    QString query() const;

private:
    QString m_text;
};

// Paths of the server API built from arguments, relative to the API base. The
// spellings "bussiness" and "bussiness_id" are the server's own.
class ApiEndPoints {
public:
    static QString KitchenDisplayList(const PathValue &businessId);
    static QString RestroTableList(const PathValue &businessId);
    static QString possetting(const PathValue &businessId);
    static QString posdashborad(const PathValue &businessId);
    static QString Singlepermission(const PathValue &deviceId);
    static QString Foodmenu_labels(const PathValue &businessId);
    static QString MenulablesUpdate(const PathValue &labelId);
    static QString LabelPrinterList(qint64 businessId, qint64 page);
    static QString LabelPrinterOne(qint64 profileId, qint64 businessId);
    static QString LabelPrinterDefault(qint64 profileId);
    static QString LabelPrinterUpdate(qint64 profileId);
    static QString Kitchensettlebill(const PathValue &sessionId);
    static QString SettleBill(const PathValue &orderId);
    static QString getbill(const PathValue &orderId);
    static QString DeleteGuest(const PathValue &guestId);
    static QString DeleteTable(const PathValue &tableId);
    static QString RestroAddGuest();
    static QString RestroTableCreate();
    static QString RestroTableMerge();
    static QString WalkinSettleBill();
    static QString MenulablesCreate();
    static QString MenulablesReorder();
    static QString export_history_download(const PathValue &exportId);
    static QString LicensesUpsert(const PathValue &businessId);
    static QString PaymentBankList(const PathValue &businessId);
    static QString ExpensesCategoryList(const PathValue &businessId);
    static QString ExpensesIncomeDelete(const PathValue &entryId);
    static QString ExpensesIncomeList(const PathValue &businessId, const QString &financialYear,
                                      qint64 page, qint64 limit);
    // The dates go in only when not empty.
    static QString ExpensesStats(const PathValue &businessId, const QString &fromDate,
                                 const QString &toDate, const QString &transactionType);
    // "&date=" only for a day that is given and not empty; "&financial_year=" always.
    static QString ExpensesSummary(const PathValue &businessId, const QString &day,
                                   const QString &financialYear, const QString &fromDate,
                                   const QString &toDate, const QString &view);
};
