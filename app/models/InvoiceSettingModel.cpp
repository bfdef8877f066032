/*
 * Maps the invoice settings reply to structs through three tables, mixing strict fields with
 * lenient ones. The lenient fields pass through the static _parse functions, which Lenient wraps
 * as converters and which turn unusable input into none or an empty list instead of an error. The
 * macro lines at the end build the readers and writers from the tables.
 */
#include "InvoiceSettingModel.h"

#include "rules/NumberRules.h"
#include "rules/RecordIo.h"

namespace {

using namespace rules;

using SettingInt = Lenient<&InvoiceSettingModel::_parseInt>;

using Terms = Lenient<&InvoiceSettingModel::_parseStringList>;

// Without a list this writes JSON null; an empty list is still written as a list.
Json writeLegalLines(const std::optional<QList<OtherLegalDetail>> &value) {
    return value ? ListOf<OtherLegalDetail>::write(*value) : Json();
}
using LegalLines = Lenient<&InvoiceSettingModel::_parseOtherLegalDetails, &writeLegalLines>;

QList<QString> linesOf(const Json &list) {
    QList<QString> lines;
    lines.reserve(qsizetype(list.size()));
    for (const Json &entry : list) {
        lines.append(entry.is_null() ? QString() : textForm(entry));
    }
    return lines;
}

constexpr auto kLegalSchema = schema(field<SettingInt>("id", &OtherLegalDetail::id),
                                     field<TextForm>("label", &OtherLegalDetail::label),
                                     field<TextForm>("value", &OtherLegalDetail::value));

using D = InvoiceSettingData;
// Only sale_invoice_counter is read as a number; the other three invoice counters keep their text
// form, so they must not be treated as numbers without parsing.
constexpr auto kDataSchema = schema(
    field<Whole>("bussiness_id", &D::bussiness_id), field<Whole>("is_gst_bill", &D::is_gst_bill),
    field<Whole>("show_shop_logo", &D::show_shop_logo),
    field<Whole>("show_mobile_number", &D::show_mobile_number),
    field<Whole>("show_customer_due_balance", &D::show_customer_due_balance),
    field<Whole>("autosendinvoice", &D::autosendinvoice),
    field<Terms>("terms_conditions", &D::terms_conditions),
    field<LegalLines>("other_legal_details", &D::other_legal_details),
    field<Text>("sign_label", &D::sign_label), field<Text>("sale_prefix", &D::sale_prefix),
    field<Text>("sale_counter", &D::sale_counter),
    field<Text>("sale_return_prefix", &D::sale_return_prefix),
    field<Text>("purchase_prefix", &D::purchase_prefix),
    field<Text>("purchase_return_prefix", &D::purchase_return_prefix),
    field<SettingInt>("sale_invoice_counter", &D::sale_invoice_counter),
    field<TextForm>("sale_return_invoice_counter", &D::sale_return_invoice_counter),
    field<TextForm>("purchase_invoice_counter", &D::purchase_invoice_counter),
    field<TextForm>("purchase_return_invoice_counter", &D::purchase_return_invoice_counter));

constexpr auto kModelSchema = schema(field<Flag>("success", &InvoiceSettingModel::success),
                                     field<ObjectOf<D>>("data", &InvoiceSettingModel::data));

}  // namespace

std::optional<qint64> InvoiceSettingModel::_parseInt(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    // Numbers are tried first; what gives no whole number goes on as text, so " 12 " is trimmed
    // and gives 12, while 5.0 gives none.
    if (const auto whole = wholeOfNumber(value)) {
        return whole;
    }
    const QString text = textForm(value).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return parseIntegerText(text);
}

QList<QString> InvoiceSettingModel::_parseStringList(const Json &value) {
    if (value.is_array()) {
        return linesOf(value);
    }
    if (!value.is_string()) {
        return {};
    }
    const QString text = toQString(value);
    if (text.trimmed().isEmpty()) {
        return {};
    }
    // A text such as "10% off" is no JSON, and "5" decodes to a number rather than a list; both
    // end up as one line with the original text.
    const auto decoded = decode(value.get_ref<const std::string &>());
    if (decoded && decoded->is_array()) {
        return linesOf(*decoded);
    }
    return {text};
}

std::optional<QList<OtherLegalDetail>> InvoiceSettingModel::_parseOtherLegalDetails(
    const Json &value) {
    // A text may hold the list as JSON, or a JSON text holding it again: unwrap each layer.
    Json current = value;
    // Each pass removes one layer of quoting, so the text gets shorter and the loop ends at the
    // first value that is not a text.
    while (current.is_string()) {
        const std::string &text = current.get_ref<const std::string &>();
        if (QString::fromStdString(text).trimmed().isEmpty()) {
            return std::nullopt;
        }
        auto decoded = decode(text);
        if (!decoded) {
            return std::nullopt;
        }
        // text refers into current, so it must not be used after this assignment.
        current = std::move(*decoded);
    }
    if (!current.is_array()) {
        return std::nullopt;
    }
    QList<OtherLegalDetail> lines;
    for (const Json &entry : current) {
        if (entry.is_object()) {
            // value() is taken unchecked, which holds only while every field of kLegalSchema has a
            // converter that cannot fail. A strict field added there would break this line.
            lines.append(OtherLegalDetail::fromJson(entry).value());
        }
    }
    // A list without any object entries gives an empty list, which differs from none.
    return lines;
}

TANDIRO_RECORD_IO(OtherLegalDetail, kLegalSchema)
TANDIRO_RECORD_IO(InvoiceSettingData, kDataSchema)
TANDIRO_RECORD_IO(InvoiceSettingModel, kModelSchema)
