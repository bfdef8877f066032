#include "state/business/PartyBillRows.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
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

// An id without a string where its text form is a whole number's.
PartyBillId billIdOf(const rules::Node &value) {
    if (value.is_number_integer()) {
        const Json number = rules::numberJson(value);
        if (number.is_number_integer() && !number.is_number_unsigned()) {
            return PartyBillId::whole(number.get<std::int64_t>());
        }
        if (number.is_number_unsigned() &&
            number.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max())) {
            return PartyBillId::whole(qint64(number.get<std::uint64_t>()));
        }
    } else if (value.is_string()) {
        if (const std::optional<qint64> whole = PartyBillId::wholeOf(value.text())) {
            return PartyBillId::whole(*whole);
        }
    }
    return PartyBillId::of(textOf(value));
}

// A text key's text form, shared with the rows before while it stays the same: the few
// types of a ledger cost one string.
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

// The types of this thread's pages: a ledger's hundreds of pages share their few.
SharedText &sharedTypes() {
    thread_local SharedText types;
    return types;
}

// A page's bills and their texts in one block, which lives while any of them does: the
// reply's bytes where the bills were read in place, else copies of the bills' texts.
struct BillBlock {
    QByteArray body;
    std::string texts;
    std::vector<PartyBill> bills;
};

constexpr std::array<std::string_view, 3> kRowKeys{"id", "bill_type", "type"};

// Takes each bill's id, type and text as the one walk over the page meets it: no row is
// parsed again. A row only the whole tree reads alike (one that is no object, or holds a
// number the nodes cannot tell apart) leaves the page to the tree.
class BillSink final : public rules::RowSink {
public:
    explicit BillSink(const QByteArray &body) : m_body(body) {
        // Bytes that are no array of their own (raw data) might go before the bills do.
        QByteArray shared = body;
        m_bodyOwned = shared.data_ptr().d_ptr() != nullptr;
    }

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
        PartyBillId id = billIdOf(m_keys[0]);
        QString type = sharedTypes().of(m_keys[1].is_null() ? m_keys[2] : m_keys[1]);
        if (watch.ambiguous()) {
            whole = true;
            return;
        }
        // A reply read where it lies keeps its bills' texts: none is copied.
        const char *const bytes = m_body.constData();
        const bool inBody = m_bodyOwned && text.data() >= bytes &&
                            text.data() + text.size() <= bytes + m_body.size();
        if (inBody) {
            m_read.push_back({std::size_t(text.data() - bytes), text.size(), std::move(id),
                              std::move(type), true});
            return;
        }
        if (m_texts.empty()) {
            m_texts.reserve(m_expectedBytes);
        }
        m_read.push_back({m_texts.size(), text.size(), std::move(id), std::move(type), false});
        m_texts.append(text);
    }
    void expect(std::size_t rows, std::size_t bytes) override {
        m_read.reserve(rows + 1);
        m_expectedBytes = bytes;
    }
    void drop() override {
        m_read.clear();
        m_texts.clear();
        whole = false;
    }
    std::span<const std::string_view> keys() const override { return kRowKeys; }

    // The bills taken, each its own shared row.
    void take(QList<PartyBillRow> &rows) {
        auto block = std::make_shared<BillBlock>();
        block->texts = std::move(m_texts);
        block->bills.reserve(m_read.size());
        if (std::any_of(m_read.cbegin(), m_read.cend(), [](const Read &r) { return r.inBody; })) {
            block->body = m_body;
        }
        const std::string_view body(block->body.constData(), std::size_t(block->body.size()));
        for (Read &read : m_read) {
            const std::string_view from = read.inBody ? body : std::string_view(block->texts);
            block->bills.emplace_back(from.substr(read.offset, read.size), std::move(read.id),
                                      std::move(read.type));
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
        PartyBillId id;
        QString type;
        bool inBody;
    };
    const QByteArray &m_body;
    bool m_bodyOwned = false;
    std::size_t m_expectedBytes = 0;
    std::array<rules::Node, kRowKeys.size()> m_keys;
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

PartyBillId PartyBillId::whole(qint64 number) {
    PartyBillId id;
    id.m_whole = number;
    id.m_isWhole = true;
    return id;
}

PartyBillId PartyBillId::of(const QString &text) {
    if (text.size() <= 20) {
        const QByteArray latin = text.toLatin1();
        const auto number = wholeOf(std::string_view(latin.constData(), size_t(latin.size())));
        if (number && QString::number(*number) == text) {
            return whole(*number);
        }
    }
    PartyBillId id;
    id.m_text = text;
    return id;
}

std::optional<qint64> PartyBillId::wholeOf(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    // As QString::number writes it: no sign but a minus, no leading zero, no "-0".
    if (digits.empty() || digits.size() > 19 ||
        (digits.front() == '0' && (digits.size() > 1 || negative))) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + std::uint64_t(c - '0');
    }
    const std::uint64_t most =
        std::uint64_t(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (value > most) {
        return std::nullopt;
    }
    return negative ? qint64(0 - value) : qint64(value);
}

QString PartyBillId::text() const {
    return m_isWhole ? QString::number(m_whole) : m_text;
}

PartyBill::PartyBill(std::string_view text, PartyBillId id, QString type)
    : m_text(text), m_id(std::move(id)), m_type(std::move(type)) {}

PartyBill::PartyBill(Json tree)
    : m_id(PartyBillId::of(rules::textForm(member(tree, "id")))),
      m_type(typeOf(tree)),
      m_tree(std::move(tree)) {}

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
        BillSink sink(body);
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
