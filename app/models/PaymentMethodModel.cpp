/*
 * Reads payment accounts from loosely typed JSON and writes them back. The four static converters
 * of PaymentMethodModel are wrapped as field rules that the tables below share, so a change to one
 * alters every field that uses it. Only an account's type and payment_method_id need code of their
 * own: the type is put in upper case, and the identifier falls back on it.
 */
#include "PaymentMethodModel.h"

#include "rules/NumberRules.h"
#include "rules/RecordIo.h"
#include "rules/ShapeRules.h"

namespace {

using namespace rules;

using AsInt = Lenient<&PaymentMethodModel::_asInt>;
using AsStr = Lenient<&PaymentMethodModel::_asStr>;
using AsDouble = Lenient<&PaymentMethodModel::_asDouble>;
using AsBool = Lenient<&PaymentMethodModel::_asBool>;

// _asStr lets a type of another kind through as text; the upper-casing makes "upi" match the exact
// names that kindOfType compares.
std::optional<QString> upperType(const Json &object) {
    const auto type = PaymentMethodModel::_asStr(valueAt(object, "type"));
    return type ? std::optional<QString>(type->toUpper()) : std::nullopt;
}

constexpr auto kCountsSchema =
    schema(field<AsInt>("BANK", &Counts::BANK), field<AsInt>("UPI", &Counts::UPI),
           field<AsInt>("CASH", &Counts::CASH), field<AsInt>("CARD", &Counts::CARD));

using R = PaymentMethodResult;

constexpr auto kResultSchema = schema(
    field<AsInt>("id", &R::id),
    // Read from the sent identifier, else from the type; the type itself is read below.
    custom<R>(
        "payment_method_id",
        [](const Json &object, R &r, ReadError &) {
            // A sent identifier wins, even 0, since only an empty optional leads on to the type.
            // With {"payment_method_id":"x","type":"upi"} the read gives none, upperType gives
            // "UPI" and the identifier becomes 2; the writer then puts out that 2 as if it had
            // been sent.
            r.payment_method_id = PaymentMethodModel::_asInt(valueAt(object, "payment_method_id"));
            if (!r.payment_method_id) {
                r.payment_method_id = R::kindOfType(upperType(object));
            }
            return true;
        },
        [](const R &r) { return AsInt::write(r.payment_method_id); }),
    custom<R>(
        "type",
        [](const Json &object, R &r, ReadError &) {
            r.type = upperType(object);
            return true;
        },
        [](const R &r) { return AsStr::write(r.type); }),
    field<AsInt>("group_id", &R::group_id), field<AsStr>("name", &R::name),
    field<AsInt>("bussiness_id", &R::bussiness_id), field<AsStr>("upi_id", &R::upi_id),
    field<AsStr>("upi_url", &R::upi_url), field<AsStr>("provider_name", &R::provider_name),
    field<AsStr>("bank_name", &R::bank_name), field<AsStr>("account_holder", &R::account_holder),
    field<AsStr>("account_no", &R::account_no), field<AsStr>("ifsc", &R::ifsc),
    field<AsStr>("branch", &R::branch), field<AsStr>("account_type", &R::account_type),
    field<AsStr>("account_type_label", &R::account_type_label),
    field<AsStr>("cashier_name", &R::cashier_name),
    field<AsStr>("auto_drawer_open", &R::auto_drawer_open),
    field<AsStr>("terminal_id", &R::terminal_id), field<AsStr>("merchant_id", &R::merchant_id),
    field<AsStr>("connection_type", &R::connection_type),
    field<AsBool>("is_default", &R::is_default),
    field<AsDouble>("current_balance", &R::current_balance), field<AsStr>("remark", &R::remark),
    field<AsStr>("created_by", &R::created_by), field<AsStr>("status", &R::status),
    field<AsStr>("createdAt", &R::createdAt), field<AsStr>("updatedAt", &R::updatedAt),
    field<AsStr>("tab_label", &R::tab_label));

constexpr auto kModelSchema =
    schema(field<AsBool>("status", &PaymentMethodModel::status),
           field<AsStr>("message", &PaymentMethodModel::message),
           field<AsInt>("total", &PaymentMethodModel::total),
           field<ObjectOrNone<Counts>>("counts", &PaymentMethodModel::counts),
           field<ObjectsIn<PaymentMethodResult>>("data", &PaymentMethodModel::data));

}  // namespace

std::optional<qint64> PaymentMethodResult::kindOfType(const std::optional<QString> &type) {
    if (!type) {
        return std::nullopt;
    }
    if (*type == QLatin1String("CASH")) {
        return kCash;
    }
    if (*type == QLatin1String("UPI")) {
        return kUpi;
    }
    if (*type == QLatin1String("CARD")) {
        return kCard;
    }
    if (*type == QLatin1String("BANK")) {
        return kBank;
    }
    // A type outside the four leaves a derived identifier none, while the account still keeps its
    // type text.
    return std::nullopt;
}

std::optional<qint64> PaymentMethodModel::_asInt(const Json &value) {
    return lenientWhole(value);
}

std::optional<QString> PaymentMethodModel::_asStr(const Json &value) {
    return textFormOrNone(value);
}

std::optional<Decimal> PaymentMethodModel::_asDouble(const Json &value) {
    return lenientReal(value);
}

std::optional<bool> PaymentMethodModel::_asBool(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number()) {
        // Zero alone is false: 0 and 0.0 give false, 0.5 and -1 give true. A number that yields no
        // decimal also counts as true.
        const auto number = decimalOfNumber(value);
        return !number || !number->isZero();
    }
    // From here on the answer is a definite flag, not none: "TRUE" gives true and "yes" gives
    // false. The text "1.0" gives false, although the number 1.0 gives true above.
    const QString text = textForm(value).toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

TANDIRO_RECORD_IO(Counts, kCountsSchema)
TANDIRO_RECORD_IO(PaymentMethodResult, kResultSchema)
TANDIRO_RECORD_IO(PaymentMethodModel, kModelSchema)
