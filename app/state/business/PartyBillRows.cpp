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

// A page's bills and their texts in one block, which lives while any of them does.
struct BillBlock {
    std::string texts;
    std::vector<PartyBill> bills;
};

constexpr std::array<std::string_view, 3> kRowKeys{"id", "bill_type", "type"};

// Takes each bill's id, type and text as the one walk over the page meets it: no row is
// parsed again. A row only the whole tree reads alike (one that is no object, or holds a
// number the nodes cannot tell apart) leaves the page to the tree.
class BillSink final : public rules::RowSink {
public:
    bool whole = false;

    void row(const rules::Node &node, std::string_view text, std::size_t) override {
        if (whole) {
            return;
        }
        if (!node.is_object()) {
            whole = true;
            return;
        }
        const rules::NodeWatch watch;
        rules::keyValues(node, kRowKeys, m_keys);
        QString id = textOf(m_keys[0]);
        QString type = m_types.of(m_keys[1].is_null() ? m_keys[2] : m_keys[1]);
        if (watch.ambiguous()) {
            whole = true;
            return;
        }
        m_read.push_back({m_texts.size(), text.size(), std::move(id), std::move(type)});
        m_texts.append(text);
    }
    void expect(std::size_t rows, std::size_t bytes) override {
        m_read.reserve(rows + 1);
        m_texts.reserve(bytes);
    }
    void drop() override {
        m_read.clear();
        m_texts.clear();
        whole = false;
    }

    // The bills taken, each its own shared row.
    void take(QList<PartyBillRow> &rows) {
        auto block = std::make_shared<BillBlock>();
        block->texts = std::move(m_texts);
        block->bills.reserve(m_read.size());
        for (Read &read : m_read) {
            block->bills.emplace_back(std::string_view(block->texts).substr(read.offset, read.size),
                                      std::move(read.id), std::move(read.type));
        }
        rows.reserve(rows.size() + qsizetype(block->bills.size()));
        for (const PartyBill &bill : block->bills) {
            rows.append(PartyBillRow(block, &bill));
        }
    }

private:
    struct Read {
        std::size_t offset;
        std::size_t size;
        QString id;
        QString type;
    };
    std::array<rules::Node, kRowKeys.size()> m_keys;
    SharedText m_types;
    std::vector<Read> m_read;
    std::string m_texts;
};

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

PartyBill::PartyBill(std::string_view text, QString id, QString type)
    : m_text(text), m_id(std::move(id)), m_type(std::move(type)) {}

PartyBill::PartyBill(Json tree)
    : m_id(rules::textForm(member(tree, "id"))), m_type(typeOf(tree)), m_tree(std::move(tree)) {}

const Json &PartyBill::json() const {
    if (!m_tree) {
        std::optional<Json> tree = rules::decode(m_text);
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
        BillSink sink;
        rules::RowStream stream(std::string_view(body.constData(), size_t(body.size())),
                                rules::hasParsePadding(body), kBillsPath, &sink);
        if (stream.shape() == rules::RowStream::Shape::Rows && stream.sunk() && !sink.whole) {
            sink.take(read->rows);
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
