#include "state/business/PartyBillRows.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/gateway/ApiLog.h"
#include "models/rules/Converters.h"
#include "models/rules/Node.h"
#include "models/rules/NodeKeys.h"
#include "models/rules/RowStream.h"

namespace business {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<std::string_view, 2> kBillsPath{"data", "bills"};

const Json &member(const Json &object, const char *key) {
    static const Json none;
    if (!object.is_object()) {
        return none;
    }
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

QString typeOf(const Json &bill) {
    const Json &typed = member(bill, "bill_type");
    return rules::textForm(typed.is_null() ? member(bill, "type") : typed);
}

// A key's text form: whole numbers written at once rather than through the tree's text.
QString textOf(const rules::Node &value) {
    if (value.is_number_integer()) {
        const Json number = rules::numberJson(value);
        return number.is_number_unsigned() ? QString::number(number.get<std::uint64_t>())
                                           : QString::number(number.get<std::int64_t>());
    }
    return rules::textForm(value);
}

// A text key's text form, shared with the rows before while it stays the same: the few
// types of a page cost one string.
struct SharedText {
    bool held = false;
    std::string text;
    QString form;

    QString of(const rules::Node &value) {
        if (!value.is_string()) {
            return textOf(value);
        }
        if (!held || value.text() != text) {
            form = rules::textForm(value);
            text = std::string(value.text());
            held = true;
        }
        return form;
    }
};

// A page's bills in one allocation, which lives while any of them does.
struct BillBlock {
    std::vector<PartyBill> bills;
};

constexpr std::array<std::string_view, 3> kRowKeys{"id", "bill_type", "type"};

// Reads each row's id and type from its text; false on a row only the whole tree can read.
bool readRowTexts(const rules::RowStream &stream, std::span<const std::string_view> texts,
                  QList<PartyBillRow> &rows) {
    rules::RowNodeReader nodes(stream);
    // Only a row that may hold a -0 is read through its tree.
    std::optional<rules::RowTextReader> trees;
    rules::Node node;
    std::array<rules::Node, kRowKeys.size()> keys;
    Json tree;
    SharedText types;
    auto block = std::make_shared<BillBlock>();
    block->bills.reserve(texts.size());
    for (const std::string_view text : texts) {
        QString id;
        QString type;
        bool viaTree = rules::RowNodeReader::mayHoldNegativeZero(text);
        if (!viaTree) {
            if (!nodes.read(text, node)) {
                return false;
            }
            // Every row is read through by the parse; of its members only these are read.
            const rules::NodeWatch watch;
            rules::keyValues(node, kRowKeys, keys);
            id = textOf(keys[0]);
            type = types.of(keys[1].is_null() ? keys[2] : keys[1]);
            // A -0.0 reads apart from 0.0 only from the text.
            viaTree = watch.ambiguous();
        }
        if (viaTree) {
            if (!trees) {
                trees.emplace(stream);
            }
            if (!trees->read(text, tree)) {
                return false;
            }
            id = rules::textForm(member(tree, "id"));
            type = typeOf(tree);
        }
        block->bills.emplace_back(std::string(text), std::move(id), std::move(type));
    }
    rows.reserve(rows.size() + qsizetype(texts.size()));
    for (const PartyBill &bill : block->bills) {
        rows.append(PartyBillRow(block, &bill));
    }
    return true;
}

QList<PartyBillRow> rowsOfTree(const Json &reply) {
    QList<PartyBillRow> rows;
    const Json &bills = member(member(reply, "data"), "bills");
    if (bills.is_array()) {
        rows.reserve(qsizetype(bills.size()));
        for (const Json &bill : bills) {
            rows.append(std::make_shared<const PartyBill>(bill));
        }
    }
    return rows;
}

}  // namespace

PartyBill::PartyBill(std::string text, QString id, QString type)
    : m_text(std::move(text)), m_id(std::move(id)), m_type(std::move(type)) {}

PartyBill::PartyBill(Json tree)
    : m_id(rules::textForm(member(tree, "id"))), m_type(typeOf(tree)), m_tree(std::move(tree)) {}

const Json &PartyBill::json() const {
    if (!m_tree) {
        std::optional<Json> tree = rules::decode(std::string_view(m_text));
        m_tree = tree ? std::move(*tree) : Json();
    }
    return *m_tree;
}

Api::BodyRead readPartyBillPage(const QByteArray &body, bool forLog) {
    if (body.isEmpty()) {
        return {ApiReply::absent(), std::nullopt};
    }
    auto read = std::make_shared<PartyBillRead>();
    Api::BodyRead out{ApiReply::absent(), std::nullopt};
    {
        rules::RowStream stream(std::string_view(body.constData(), size_t(body.size())),
                                rules::hasParsePadding(body), kBillsPath);
        const std::span<const std::string_view> texts = stream.rowTexts();
        if (stream.shape() == rules::RowStream::Shape::Rows && texts.size() == stream.rowCount() &&
            readRowTexts(stream, texts, read->rows)) {
            out.reply = ApiReply::fromJson(std::move(stream.tree()));
            if (forLog) {
                const auto keep = ApiLog::rowsShown(int(kBillsPath.size()) + 1);
                Json kept = Json::array();
                for (const PartyBillRow &row : std::as_const(read->rows)) {
                    if (!keep(row->json())) {
                        break;
                    }
                    kept.push_back(row->json());
                }
                out.logged = rules::withRows(out.reply.json, kBillsPath, std::move(kept));
            }
        } else {
            read->rows.clear();
            std::optional<Json> whole = stream.shape() == rules::RowStream::Shape::Whole
                                            ? std::optional<Json>(std::move(stream.tree()))
                                            : stream.wholeTree();
            if (!whole) {
                out.reply = ApiReply::fromText(QString::fromUtf8(body));
            } else {
                out.reply = ApiReply::fromJson(std::move(*whole));
                read->rows = rowsOfTree(out.reply.json);
            }
        }
    }
    rules::releaseFreedTree(body.size());
    if (out.reply.kind == ApiReply::Kind::Json) {
        out.reply.read = std::move(read);
    }
    return out;
}

QList<PartyBillRow> partyBillRows(const ApiReply &reply) {
    if (const auto *read = static_cast<const PartyBillRead *>(reply.read.get())) {
        return read->rows;
    }
    return rowsOfTree(reply.json);
}

}  // namespace business
