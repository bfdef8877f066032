#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "Json.h"
#include "ReadResult.h"
#include "Rules.h"

// Reading a reply with a big list of rows one row at a time: the list's tree is never built
// whole. Only the small rest of the reply (with an empty list in the rows' place) and one
// row at a time exist as trees, so a page of 20,000 rows costs the records and little more.
namespace rules {

// Where a record keeps its big list: specialised next to the record.
//   template <> struct RowList<StockListModel> {
//       static constexpr std::array<std::string_view, 2> path{"data", "data"};  // object keys
//       using Rule = SharedListOf<StockListDatum>;  // the list's rule in its schema
//       static Rule::Value &rows(StockListModel &model);  // the list, in a model read whole
//   };
template <class T>
struct RowList;

template <class T>
concept HasRowList = requires {
    RowList<T>::path;
};

// A reply parsed once, its tree built except for the list at `path`.
class RowStream {
public:
    enum class Shape {
        NoJson,  // not JSON, or nested too deep
        Rows,    // tree() is the reply with an empty list at the path; the rows come one by one
        Whole,   // tree() is the whole reply: no list at the path, or it cannot be told apart
    };

    // `padded`: the text may be read past its end (hasParsePadding).
    RowStream(std::string_view text, bool padded, std::span<const std::string_view> path);
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    Shape shape() const { return m_shape; }
    Json &tree() { return m_tree; }
    std::size_t rowCount() const;
    // The next row's tree into `row`; false when the row holds a number whose kind simdjson
    // does not keep (-0): only the whole tree then reads as before.
    bool nextRow(Json &row);
    // Reads the rows not handed out through without building them: false when one holds a
    // fault (or a number kind simdjson loses), so that only the whole tree can read it.
    bool restIsClean();
    // The whole reply, as decode gives it; none when it is no JSON.
    std::optional<Json> wholeTree();

private:
    struct Parsed;
    // The clean case: the rows are read on demand; false leaves it to the tree parser.
    bool readOnDemand(std::span<const std::string_view> path);
    // Counted once, when a tree reader is about to recurse through the text.
    bool nestsWithinLimit();
    std::string_view m_text;
    bool m_nestingCounted = false;
    bool m_nestsWithinLimit = false;
    std::unique_ptr<Parsed> m_parsed;
    Shape m_shape = Shape::NoJson;
    Json m_tree;
};

// What reading a reply row by row gave.
template <class T>
struct RowsRead {
    std::optional<Json> json;             // the reply without its rows (streamed) or whole
    std::optional<ReadResult<T>> record;  // set whenever json is
    bool streamed = false;                // the rows were read one by one, json lacks them
    Json keptRows = Json::array();        // the first rows that `keep` asked for, when streamed
};

// Decides, row after row, whether a row's tree is kept beside the records (for a log).
using KeepRow = std::function<bool(const Json &row)>;

// T read from `text` as T::fromJson(decode(text)) reads it, errors included, with the list
// at RowList<T>::path read row by row. Anything this way could read differently (the rest of
// the reply fails, a key on the path given twice, a number kind simdjson loses) is read
// through the whole tree instead.
template <HasRowList T>
RowsRead<T> readRows(std::string_view text, bool padded, const KeepRow &keep = {}) {
    using Trait = RowList<T>;
    using Rule = typename Trait::Rule;
    using Row = typename Rule::Row;
    RowsRead<T> out;
    RowStream stream(text, padded, std::span<const std::string_view>(Trait::path));
    const auto wholly = [&]() {
        out = RowsRead<T>();
        out.json = stream.wholeTree();
        if (out.json) {
            out.record = T::fromJson(*out.json);
        }
        return std::move(out);
    };
    if (stream.shape() == RowStream::Shape::NoJson) {
        return out;
    }
    if (stream.shape() == RowStream::Shape::Whole) {
        out.json = std::move(stream.tree());
        out.record = T::fromJson(*out.json);
        return out;
    }
    // The rest first: when it fails, the whole reply's first failing key may sit before the
    // rows or inside them, and only the whole tree tells which.
    ReadResult<T> read = T::fromJson(stream.tree());
    if (!read) {
        return wholly();
    }
    typename Rule::Value &rows = Trait::rows(read.value());
    const std::size_t count = stream.rowCount();
    rows.reserve(qsizetype(count));
    Json row;
    ReadError error;
    bool keeping = bool(keep);
    for (std::size_t index = 0; index < count; ++index) {
        if (!stream.nextRow(row)) {
            return wholly();
        }
        const bool ok = out.record || detail::readListElement<Row>(
                                          row, qsizetype(index), error,
                                          [&](Row &&r) { rows.append(Rule::wrap(std::move(r))); });
        if (keeping && (keeping = keep(row))) {
            out.keptRows.push_back(row);
        }
        if (!ok) {
            for (auto key = std::rbegin(Trait::path); key != std::rend(Trait::path); ++key) {
                error.inKey(*key);
            }
            out.record = ReadResult<T>(std::move(error));
            rows.clear();
        }
        // After a failing row the rest is only walked for what is kept, and for a fault that
        // would make the reply no JSON at all.
        if (out.record && !keeping) {
            if (!stream.restIsClean()) {
                return wholly();
            }
            break;
        }
    }
    if (!out.record) {
        out.record = std::move(read);
    }
    out.json = std::move(stream.tree());
    out.streamed = true;
    return out;
}

// readReply for a record with a big list: the same result, read row by row.
template <HasRowList T>
ReadResult<T> readReplyRows(const QByteArray &body) {
    ReadResult<T> result = [&]() -> ReadResult<T> {
        RowsRead<T> read = readRows<T>(std::string_view(body.constData(), size_t(body.size())),
                                       hasParsePadding(body));
        if (!read.json) {
            return ReadError(QStringLiteral("a reply that is no JSON"));
        }
        return std::move(*read.record);
    }();
    releaseFreedTree(body.size());
    return result;
}

// `tree` with `rows` put back as the list at `path` (the reply as a log shows it).
Json withRows(Json tree, std::span<const std::string_view> path, Json rows);

}  // namespace rules
