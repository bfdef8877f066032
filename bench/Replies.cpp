/*
 * Builds large JSON replies for the benchmarks out of fixture files. A fixture's row list is taken
 * out and emptied, the envelope around it is cut in two where the rows belong, and the taken rows
 * are repeated up to the count asked for, each given its own ids and names before it is written
 * between the halves. The versions without a count build a reply of kRows rows once and keep it.
 */
#include "Replies.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include "models/rules/Json.h"

#include <array>
#include <string>

using nlohmann::ordered_json;

namespace bench {

namespace {

// A file that cannot be opened ends the process through qFatal; malformed JSON throws from parse.
ordered_json fixture(const char *relative) {
    QFile file(QStringLiteral(TANDIRO_FIXTURES_DIR "/") + QLatin1String(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("bench: fixture %s is missing", relative);
    }
    const QByteArray bytes = file.readAll();
    return ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

// The envelope dumped with an empty row list, split where the rows go (its first "[]").
struct Envelope {
    std::string head;
    std::string tail;
};

// Callers must empty the row list first, and no empty list may come before it, or the rows would
// land there. {"data":[],"n":1} gives the head {"data":[ and the tail ],"n":1}.
Envelope split(const ordered_json &envelope) {
    const std::string text = envelope.dump();
    const auto at = text.find("[]");
    return {text.substr(0, at + 1), text.substr(at + 1)};
}

template <class Vary>
QByteArray assemble(const Envelope &envelope, const ordered_json &rows, int count, Vary vary) {
    std::string out = envelope.head;
    out.reserve(size_t(count) * 1800);
    for (int i = 0; i < count; ++i) {
        // A copy, so vary leaves the fixture row intact for its next turn; with 3 fixture rows, i
        // = 4 starts from rows[1]. The fixture must hold at least one row.
        ordered_json row = rows[size_t(i) % rows.size()];
        vary(row, i);
        if (i > 0) {
            out += ',';
        }
        out += row.dump();
    }
    out += envelope.tail;
    return QByteArray::fromStdString(out);
}

// The search benchmarks type words found in these lists: masala matches one good in 30 and shar
// one brand in 10, so editing them changes what is measured.
constexpr std::array kGoods = {"Basmati Rice",    "Masala Tea",     "Neem Soap",     "Toor Dal",
                               "Sunflower Oil",   "Wheat Atta",     "Sugar",         "Rock Salt",
                               "Glucose Biscuit", "Herbal Shampoo", "Green Chilli",  "Paneer",
                               "Cow Ghee",        "Moong Dal",      "Filter Coffee", "Jeera",
                               "Turmeric",        "Mustard Oil",    "Poha",          "Rava",
                               "Samosa",          "Feature Phone",  "USB Cable",     "LED Bulb",
                               "Notebook",        "Ball Pen",       "Detergent",     "Toothpaste",
                               "Hair Oil",        "Agarbatti"};
constexpr std::array kBrands = {"Sharma", "Ganga",  "Himalaya", "Patel", "Shakti",
                                "Sagar",  "Kaveri", "Amrit",    "Surya", "Nandi"};

}  // namespace

// The good changes with each row and the brand every 30 rows, so row 95 is "Patel Wheat Atta 95".
// The pairs repeat after 300 rows; the number keeps the names distinct.
QByteArray productName(int row) {
    return QByteArray(kBrands[size_t(row / int(kGoods.size())) % kBrands.size()]) + ' ' +
           kGoods[size_t(row) % kGoods.size()] + ' ' + QByteArray::number(row);
}

QByteArray stockReply(int count) {
    ordered_json reply = fixture("stock/stock_list.json");
    ordered_json rows = reply["data"]["data"];
    reply["data"]["data"] = ordered_json::array();
    reply["data"]["pagination"] = {
        {"total", count}, {"page", 1}, {"limit", count}, {"total_pages", 1}};
    return assemble(split(reply), rows, count, [](ordered_json &row, int i) {
        row["stock_id"] = 100000 + i;
        row["stock_product_id"] = 200000 + i;
        row["product_id"] = 200000 + i;
        row["product_name"] = productName(i).toStdString();
        row["sku"] = "SKU-" + std::to_string(i);
        // Written as a string because the plain search walk looks only at string barcodes; row 7
        // gets 8901000000007.
        row["barcode"] = std::to_string(8901000000000LL + i);
    });
}

QByteArray billListReply(int count) {
    ordered_json reply = fixture("bills/bill_list.json");
    ordered_json rows = reply["data"]["bills"];
    reply["data"]["bills"] = ordered_json::array();
    reply["data"]["limit"] = count;
    reply["data"]["total"] = count;
    return assemble(split(reply), rows, count, [](ordered_json &row, int i) {
        row["id"] = 500000 + i;
        row["invoice_id"] = 1000 + i;
        row["order_id"] = "ORD-" + std::to_string(500000 + i);
        row["party_name"] = (productName(i) + " Traders").toStdString();
    });
}

QByteArray productListReply(int count) {
    ordered_json reply = fixture("catalogue/product_list.json");
    ordered_json rows = reply["data"];
    reply["data"] = ordered_json::array();
    reply["pagination"]["limit"] = count;
    reply["pagination"]["total"] = count;
    return assemble(split(reply), rows, count, [](ordered_json &row, int i) {
        row["id"] = 300000 + i;
        // A null product_id stays null. A row without the key gains it as null, because operator[]
        // inserts it.
        if (!row["product_id"].is_null()) {
            row["product_id"] = 300000 + i;
        }
        row["name"] = productName(i).toStdString();
        row["code"] = "P" + std::to_string(i);
    });
}

namespace {

// As the gateway hands a body over: with the parser's room behind its bytes, so a reply is
// read where it lies.
QByteArray asDelivered(const QByteArray &bytes) {
    // The room is reserved before the append because appending to an empty array with none
    // reserved may just share the argument's data, without the padding.
    QByteArray body;
    body.reserve(bytes.size() + rules::parsePadding());
    body.append(bytes);
    return body;
}

}  // namespace

// The first call pays for the build, so callers fetch the reply before their timed loop. The
// resident memory benchmark uses the overload with a count, whose bytes can be freed.
const QByteArray &stockReply() {
    static const QByteArray reply = asDelivered(stockReply(kRows));
    return reply;
}
const QByteArray &billListReply() {
    static const QByteArray reply = asDelivered(billListReply(kRows));
    return reply;
}
const QByteArray &productListReply() {
    static const QByteArray reply = asDelivered(productListReply(kRows));
    return reply;
}

}  // namespace bench
