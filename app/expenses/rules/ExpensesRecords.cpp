/*
 * Maps the JSON of the book's replies onto the record structs, and back again for the records that
 * are also written. Small converter functions deal with values that may come in more than one
 * form; wrapped as Lenient types, they are named in constexpr schemas that tie each JSON key to a
 * struct member. The reply schemas nest the item schemas: a summary reply holds its data, which
 * holds the payment accounts. The functions at the end join each record to its schema and add the
 * few readings that need logic, such as an entry's day.
 */
#include "expenses/rules/ExpensesRecords.h"

#include "core/text/ShopClock.h"
#include "models/rules/Converters.h"
#include "models/rules/RecordIo.h"
#include "models/rules/Rules.h"
#include "models/rules/Schema.h"

namespace {

using namespace rules;

// The entry's date: the text form read as an ISO date or date-time, else none.
std::optional<DateTime> expenseDateOf(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    // The converter has no error to report, so a date that cannot be read gives the same none as
    // null and does not fail the list it came in.
    return DateTime::parse(textForm(value));
}
// The date goes out through toDayText() and not as the text that was read, so writing a record
// back need not reproduce the server's value. None becomes null.
Json expenseDateWrite(const std::optional<DateTime> &value) {
    return value ? toJson(value->toDayText()) : Json();
}
using ExpenseDate = Lenient<&expenseDateOf, &expenseDateWrite>;

// An amount that _toD could not read is already 0 here and is written as 0; its first text is
// lost. An entry's total_amount avoids this by staying text.
Json expenseDecimalWrite(const Decimal &value) {
    return decimalToJson(value);
}
using ExpenseAmount = Lenient<&ExpensesSummaryModel::_toD, &expenseDecimalWrite>;

// Whole numbers the server sends as themselves or as text; "17.0" gives none.
std::optional<qint64> expenseStatCategoryId(const Json &value) {
    if (const auto whole = wholeOfNumber(value)) {
        return whole;
    }
    // Null is passed on as empty text, not as "0" the way expenseCount does it, so a missing id
    // does not pass for category 0.
    return parseWholeText(value.is_null() ? QString() : textForm(value));
}
using ExpenseStatId = Lenient<&expenseStatCategoryId>;

using D = ExpensesIncomeDatum;

// Written in this order; payment_name is written before bussiness_id.
constexpr auto kExpenseDatumSchema = schema(
    field<LenientWhole>("id", &D::id), field<TextForm>("reference_type", &D::reference_type),
    field<LenientWhole>("income_expense_category_id", &D::income_expense_category_id),
    field<TextList>("attachment", &D::attachment),
    field<Any>("expense_group_id", &D::expense_group_id),
    field<Any>("paid_by_member_id", &D::paid_by_member_id),
    field<Any>("split_type", &D::split_type), field<Any>("party_id", &D::party_id),
    field<TextForm>("payment_name", &D::payment_name),
    field<LenientWhole>("bussiness_id", &D::bussiness_id),
    field<TextForm>("total_amount", &D::total_amount),
    field<LenientWhole>("payment_mode_id", &D::payment_mode_id),
    field<ExpenseDate>("payment_date", &D::payment_date), field<TextForm>("utr", &D::utr),
    field<TextForm>("remark", &D::remark),
    field<TextForm>("transaction_type", &D::transaction_type),
    field<TextForm>("status", &D::status), field<TextForm>("createdAt", &D::createdAt),
    field<TextForm>("updatedAt", &D::updatedAt),
    field<TextForm>("category_name", &D::category_name),
    field<TextForm>("subcategory_name", &D::subcategory_name),
    field<Any>("paid_by_name", &D::paid_by_name), field<Any>("split_summary", &D::split_summary),
    field<Any>("settlement_status", &D::settlement_status));

// The paging numbers are Whole, not LenientWhole: a page sent as the text "2" fails the reply,
// while an entry's id sent as text is still read.
constexpr auto kExpenseListSchema =
    schema(field<Flag>("status", &ExpensesIncomeModel::status),
           field<Text>("message", &ExpensesIncomeModel::message),
           field<Whole>("total", &ExpensesIncomeModel::total),
           field<Whole>("page", &ExpensesIncomeModel::page),
           field<Whole>("limit", &ExpensesIncomeModel::limit),
           field<Whole>("totalPages", &ExpensesIncomeModel::totalPages),
           field<ListOf<ExpensesIncomeDatum>>("data", &ExpensesIncomeModel::data));

using CatInt = Lenient<&ExpensesCategoryDatum::_toInt>;
using C = ExpensesCategoryDatum;
// parent_id stays raw JSON because isTopLevel() judges its text form. Read as an integer, a parent
// made of letters would become none and its subcategory would look top-level.
constexpr auto kExpenseCategorySchema = schema(
    field<CatInt>("id", &C::id), field<TextForm>("type", &C::type),
    field<CatInt>("reference_id", &C::reference_id), field<Any>("parent_id", &C::parent_id),
    field<TextForm>("name", &C::name), field<TextForm>("transaction_type", &C::transaction_type),
    field<TextForm>("status", &C::status), field<TextForm>("createdAt", &C::createdAt),
    field<TextForm>("updatedAt", &C::updatedAt));

constexpr auto kExpenseCategoryListSchema =
    schema(field<Flag>("status", &ExpensesCategoryModel::status),
           field<Text>("message", &ExpensesCategoryModel::message),
           field<ListOf<ExpensesCategoryDatum>>("data", &ExpensesCategoryModel::data));

QString expenseLabelOf(const Json &value) {
    return value.is_null() ? QString() : textForm(value);
}
Json expenseLabelWrite(const QString &value) {
    return toJson(value);
}
using ExpenseLabel = Lenient<&expenseLabelOf, &expenseLabelWrite>;
constexpr auto kExpenseGraphSchema =
    schema(field<ExpenseLabel>("label", &SummaryGraphPoint::label),
           field<ExpenseAmount>("amount", &SummaryGraphPoint::amount));

// Lower case lets code compare with one spelling: "UPI" and "Upi" both end as "upi".
QString expenseModeType(const Json &value) {
    return value.is_null() ? QString() : textForm(value).toLower();
}
// Only a JSON true counts. The number 1, the text "true" and null all give false, without failing
// the reply.
bool expenseTrueOnly(const Json &value) {
    return value.is_boolean() && value.get<bool>();
}
// The text form, absent counting as 0, as a whole number; unreadable none.
std::optional<qint64> expenseCount(const Json &value) {
    // Null gives 0, "12" gives 12 and "abc" gives none, so none means a count was sent but could
    // not be read.
    return parseWholeText(value.is_null() ? QStringLiteral("0") : textForm(value));
}
using M = SummaryPaymentMode;
// Money and the count are lenient here, but the id and the texts are strict: an account_no sent as
// a number fails the whole summary.
constexpr auto kExpenseModeSchema = schema(
    readOnly<Whole>("payment_method_id", &M::payment_method_id),
    readOnly<Text>("payment_mode_name", &M::payment_mode_name),
    readOnly<Lenient<&expenseModeType, &expenseLabelWrite>>("type", &M::type),
    readOnly<Lenient<&expenseTrueOnly>>("is_default", &M::is_default),
    readOnly<ExpenseAmount>("amount", &M::amount), readOnly<ExpenseAmount>("income", &M::income),
    readOnly<ExpenseAmount>("expense", &M::expense),
    readOnly<ExpenseAmount>("net_balance", &M::net_balance),
    readOnly<Lenient<&expenseCount>>("transaction_count", &M::transaction_count),
    readOnly<Text>("app_name", &M::app_name), readOnly<Text>("upi_id", &M::upi_id),
    readOnly<Text>("bank_name", &M::bank_name), readOnly<Text>("account_no", &M::account_no),
    readOnly<Text>("account_no_masked", &M::account_no_masked), readOnly<Text>("ifsc", &M::ifsc),
    readOnly<Text>("branch", &M::branch), readOnly<Text>("account_holder", &M::account_holder));

using S = ExpensesSummaryData;
// The graph is checked as a list of chart points but names no member, so nothing of it is stored.
constexpr auto kExpenseSummaryDataSchema = schema(
    readOnly<ExpenseAmount>("income", &S::income), readOnly<ExpenseAmount>("expense", &S::expense),
    readOnly<ExpenseAmount>("net_balance", &S::net_balance),
    readOnly<ListOf<SummaryPaymentMode>>("payment_modes", &S::payment_modes),
    check<ListOf<SummaryGraphPoint>>("graph"));

using SM = ExpensesSummaryModel;
constexpr auto kExpenseSummarySchema =
    schema(custom<SM>(
               "status",
               [](const Json &object, SM &record, ReadError &error) {
                   const Json &status = valueAt(object, "status");
                   // Only a null status gives way to success: {"success": true} reads as true,
                   // while {"status": false, "success": true} stays false. A status of the wrong
                   // kind is still read as the status, so success cannot hide it.
                   if (!status.is_null()) {
                       return readKey<Flag>(object, "status", record.status, error);
                   }
                   return readKey<Flag>(object, "success", record.status, error);
               },
               nullptr),
           readOnly<Text>("message", &SM::message),
           readOnly<ObjectOf<ExpensesSummaryData>>("data", &SM::data));

using T = ExpensesStatDatum;
// The share goes through the same decimal reading as the money, so an unreadable percentage shows
// as 0 and not as none.
constexpr auto kExpenseStatSchema = schema(field<ExpenseStatId>("category_id", &T::category_id),
                                           field<TextForm>("category_name", &T::category_name),
                                           field<ExpenseAmount>("amount", &T::amount),
                                           field<ExpenseAmount>("percentage", &T::percentage));

constexpr auto kExpenseStatListSchema =
    schema(field<Flag>("status", &ExpensesStatModel::status),
           field<Text>("message", &ExpensesStatModel::message),
           field<ListOf<ExpensesStatDatum>>("data", &ExpensesStatModel::data));

}  // namespace

// Records that are read and written use this macro with one schema for both ways. The summary
// records declare only fromJson and call readRecord themselves.
TANDIRO_RECORD_IO(ExpensesIncomeDatum, kExpenseDatumSchema)

std::optional<QDate> ExpensesIncomeDatum::paymentDay() const {
    // A missing date and a stored but invalid one both end as none, so callers have a single case
    // to test.
    if (!payment_date || !payment_date->isValid()) {
        return std::nullopt;
    }
    // The change to shop time must come before the date is taken. For a shop on Indian time,
    // 2024-03-31 20:00 UTC is 01:30 on 1 April, which moves the entry from financial year 2023-24
    // to 2024-25.
    return ShopClock::inShopTime(payment_date->toQDateTime()).date();
}
TANDIRO_RECORD_IO(ExpensesIncomeModel, kExpenseListSchema)
TANDIRO_RECORD_IO(ExpensesCategoryDatum, kExpenseCategorySchema)
TANDIRO_RECORD_IO(ExpensesCategoryModel, kExpenseCategoryListSchema)
TANDIRO_RECORD_IO(SummaryGraphPoint, kExpenseGraphSchema)
TANDIRO_RECORD_IO(ExpensesStatDatum, kExpenseStatSchema)
TANDIRO_RECORD_IO(ExpensesStatModel, kExpenseStatListSchema)

rules::ReadResult<SummaryPaymentMode> SummaryPaymentMode::fromJson(const rules::Json &json) {
    return readRecord<SummaryPaymentMode>(json, kExpenseModeSchema);
}

rules::ReadResult<ExpensesSummaryData> ExpensesSummaryData::fromJson(const rules::Json &json) {
    return readRecord<ExpensesSummaryData>(json, kExpenseSummaryDataSchema);
}

rules::ReadResult<ExpensesSummaryModel> ExpensesSummaryModel::fromJson(const rules::Json &json) {
    return readRecord<ExpensesSummaryModel>(json, kExpenseSummarySchema);
}

// The number 5 and the text "5" both give 5; null and "n/a" give 0. A 0 in the figures can
// therefore also mean that nothing readable was sent.
Decimal ExpensesSummaryModel::_toD(const rules::Json &value) {
    if (const auto number = decimalOfNumber(value)) {
        return *number;
    }
    const QString text = value.is_null() ? QString() : textForm(value);
    return Decimal::parse(QStringView(text)).value_or(Decimal());
}

std::optional<qint64> ExpensesCategoryDatum::_toInt(const rules::Json &value) {
    return lenientWhole(value);
}

bool ExpensesCategoryDatum::isTopLevel() const {
    // A parent_id of 0 has the text form "0", which is not empty, so that category counts as a
    // child.
    return parent_id.is_null() || textForm(parent_id).isEmpty();
}
