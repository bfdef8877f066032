#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

#include "models/rules/DateTime.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// The records of the income and expense book's replies. Where the server sends one value
// in several kinds (a number as a number or a text) the key is read leniently; where the
// record expects one kind, a value of another kind fails the whole reply.
//
// Entry codes: an entry's transaction_type is "debit" (expense) or "credit" (income); a
// category's is "1" (income) or "2" (expense).

// One entry of the book.
struct ExpensesIncomeDatum {
    std::optional<qint64> id{};
    std::optional<QString> reference_type{};
    std::optional<qint64> income_expense_category_id{};
    QList<QString> attachment{};  // full addresses ("http...") or paths below the file base
    rules::Json expense_group_id{};
    rules::Json paid_by_member_id{};
    rules::Json split_type{};
    rules::Json party_id{};
    std::optional<qint64> bussiness_id{};
    std::optional<QString> total_amount{};  // exactly as the server wrote it
    std::optional<qint64> payment_mode_id{};
    std::optional<QString> payment_name{};
    std::optional<DateTime> payment_date{};
    std::optional<QString> utr{};
    std::optional<QString> remark{};
    std::optional<QString> transaction_type{};
    std::optional<QString> status{};
    std::optional<QString> createdAt{};
    std::optional<QString> updatedAt{};
    std::optional<QString> category_name{};
    std::optional<QString> subcategory_name{};
    rules::Json paid_by_name{};
    rules::Json split_summary{};
    rules::Json settlement_status{};

    // Money in only when marked "credit": any other type is money out, on the card, in the
    // totals and in the chart alike.
    bool isIncome() const { return transaction_type == QStringLiteral("credit"); }
    bool isExpense() const { return !isIncome(); }
    // The shop's own day of the payment: a time sent in UTC counts on the local day it
    // falls on, for the card, the period and the chart alike. None without a date.
    std::optional<QDate> paymentDay() const;

    static rules::ReadResult<ExpensesIncomeDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The reply of the entry list.
struct ExpensesIncomeModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    std::optional<qint64> total{};
    std::optional<qint64> page{};
    std::optional<qint64> limit{};
    std::optional<qint64> totalPages{};
    QList<ExpensesIncomeDatum> data{};

    static rules::ReadResult<ExpensesIncomeModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One category of the book.
struct ExpensesCategoryDatum {
    std::optional<qint64> id{};
    std::optional<QString> type{};
    std::optional<qint64> reference_id{};  // the business's id
    rules::Json parent_id{};
    std::optional<QString> name{};
    std::optional<QString> transaction_type{};  // "1" income, "2" expense
    std::optional<QString> status{};
    std::optional<QString> createdAt{};
    std::optional<QString> updatedAt{};

    // Top-level when parent_id is absent or its text form is empty; 0 is a parent.
    bool isTopLevel() const;

    // The lenient integer: the text form as a whole number; "12.5", "" and letters none.
    static std::optional<qint64> _toInt(const rules::Json &value);

    static rules::ReadResult<ExpensesCategoryDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct ExpensesCategoryModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    QList<ExpensesCategoryDatum> data{};

    static rules::ReadResult<ExpensesCategoryModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One bar of a chart.
struct SummaryGraphPoint {
    QString label{};
    Decimal amount{};

    SummaryGraphPoint() = default;
    SummaryGraphPoint(QString pointLabel, Decimal pointAmount)
        : label(std::move(pointLabel)), amount(pointAmount) {}

    static rules::ReadResult<SummaryGraphPoint> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The period's totals of one saved payment account.
struct SummaryPaymentMode {
    std::optional<qint64> payment_method_id{};
    std::optional<QString> payment_mode_name{};
    QString type{};  // lower case; empty when not sent
    bool is_default = false;
    Decimal amount{};
    Decimal income{};
    Decimal expense{};
    Decimal net_balance{};
    std::optional<qint64> transaction_count{};
    std::optional<QString> app_name{};
    std::optional<QString> upi_id{};
    std::optional<QString> bank_name{};
    std::optional<QString> account_no{};
    std::optional<QString> account_no_masked{};
    std::optional<QString> ifsc{};
    std::optional<QString> branch{};
    std::optional<QString> account_holder{};

    static rules::ReadResult<SummaryPaymentMode> fromJson(const rules::Json &json);
};

struct ExpensesSummaryData {
    Decimal income{};
    Decimal expense{};
    Decimal net_balance{};
    QList<SummaryPaymentMode> payment_modes{};

    static rules::ReadResult<ExpensesSummaryData> fromJson(const rules::Json &json);
};

// The reply of the period summary. Its chart is not kept: the screens draw theirs from the
// loaded entries.
struct ExpensesSummaryModel {
    std::optional<bool> status{};  // the reply's status, else its success
    std::optional<QString> message{};
    std::optional<ExpensesSummaryData> data{};

    // The lenient decimal: a number as it is, else the text form (absent as empty) read as
    // a decimal; unreadable gives 0.
    static Decimal _toD(const rules::Json &value);

    static rules::ReadResult<ExpensesSummaryModel> fromJson(const rules::Json &json);
};

// One category's share of the period.
struct ExpensesStatDatum {
    std::optional<qint64> category_id{};
    std::optional<QString> category_name{};
    Decimal amount{};
    Decimal percentage{};

    static rules::ReadResult<ExpensesStatDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct ExpensesStatModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    QList<ExpensesStatDatum> data{};

    static Decimal _toDouble(const rules::Json &value) { return ExpensesSummaryModel::_toD(value); }

    static rules::ReadResult<ExpensesStatModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// Sheets hand a chosen or saved record back in a QVariant.
Q_DECLARE_METATYPE(ExpensesCategoryDatum)
Q_DECLARE_METATYPE(ExpensesIncomeDatum)
