#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "Json.h"
#include "Node.h"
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

// Takes the rows of a reply as the one walk over it meets them (RowStream with a sink).
class RowSink {
public:
    virtual ~RowSink() = default;
    // The row at `index`, its nodes and its own text (from its first byte to its last)
    // valid while this runs. A row that holds a -0.0 leaves the reply to the tree parser
    // before it comes here.
    virtual void row(const Node &row, std::string_view text, std::size_t index) = 0;
    // After the first row: about `rows` rows come, in `bytes` of text from the first on.
    virtual void expect(std::size_t rows, std::size_t bytes) = 0;
    // The walk gave up on the reply: the rows taken so far are void.
    virtual void drop() = 0;
    // The only members of an object row that row() reads (their views live as long as the
    // sink): the others are read through and checked, not laid out. Empty: every member.
    virtual std::span<const std::string_view> keys() const { return {}; }
};

// Text a window of rows holds at first when a sink takes the rows of a long reply: its
// rows are read a window at a time, each window's index made in one small buffer that the
// next window reuses, so that a big reply's index never meets fresh memory.
inline constexpr std::size_t kRowWindow = 256 * 1024;

// A reply parsed once, its tree built except for the list at `path`.
class RowStream {
public:
    enum class Shape {
        NoJson,  // not JSON, or nested too deep
        Rows,    // tree() is the reply with an empty list at the path; the rows come one by one
        Whole,   // tree() is the whole reply: no list at the path, or it cannot be told apart
    };

    // `padded`: the text may be read past its end (hasParsePadding). With a `sink`, each
    // row goes to it as the on-demand walk reads it, laid out as nodes: no row is parsed
    // twice. The rows are then sunk (sunk()) and none comes through nextRow or rowTexts;
    // when the walk cannot read the reply, the sink drops what it took and the rows come
    // from the tree parser as without one. With a sink, a text of more than two `window`s
    // has its rows read in windows (kRowWindow), a smaller one from one index of it; a reply
    // neither can read alike is read in one walk, which decides what it gives. A `window`
    // of 0 reads in the one walk only.
    RowStream(std::string_view text, bool padded, std::span<const std::string_view> path,
              RowSink *sink = nullptr, std::size_t window = kRowWindow);
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    Shape shape() const { return m_shape; }
    // The rows all went to the sink.
    bool sunk() const { return m_sunk; }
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
    // Each row's own text, when the on-demand reader holds the rows and every row is an
    // object: rows can then be read apart, on several threads (RowTextReader). Else empty.
    std::span<const std::string_view> rowTexts() const;

private:
    friend class RowTextReader;
    friend class RowNodeReader;
    struct Parsed;
    // The clean case: the rows are read on demand; false leaves it to the tree parser.
    bool readOnDemand(std::span<const std::string_view> path, RowSink *sink);
    // The rows to the sink a window at a time and the rest of the reply read on its own;
    // false when this cannot read the reply as the one walk would.
    bool readInWindows(std::span<const std::string_view> path, RowSink *sink, std::size_t window);
    // A small reply's rows to the sink from one index of the whole text, and the rest of the
    // reply read on its own; false when this cannot read the reply as the one walk would.
    bool readIndexed(std::span<const std::string_view> path, RowSink *sink);
    // Takes the tree of the reply's rest, read with its list emptied, as this stream's: its
    // rows went to the sink already.
    bool keepRest(RowStream &outer, std::size_t rows);
    // Counted once, when a tree reader is about to recurse through the text.
    bool nestsWithinLimit();
    std::string_view m_text;
    bool m_nestingCounted = false;
    bool m_nestsWithinLimit = false;
    bool m_sunk = false;
    std::unique_ptr<Parsed> m_parsed;
    Shape m_shape = Shape::NoJson;
    Json m_tree;
};

// Reads rows from their own texts (RowStream::rowTexts) into trees as nextRow does; one
// reader a thread.
class RowTextReader {
public:
    explicit RowTextReader(const RowStream &stream);
    ~RowTextReader();
    RowTextReader(const RowTextReader &) = delete;
    RowTextReader &operator=(const RowTextReader &) = delete;

    // False on a fault, or on a number kind simdjson loses.
    bool read(std::string_view rowText, Json &row);
    // Reads the row through without building it: false where read would be.
    bool check(std::string_view rowText);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Reads rows from their own texts into nodes, for the records that read nodes (NodeRecord):
// no tree is built for a row. One reader a thread; a row's node lives until the next row is
// read.
class RowNodeReader {
public:
    explicit RowNodeReader(const RowStream &stream);
    ~RowNodeReader();
    RowNodeReader(const RowNodeReader &) = delete;
    RowNodeReader &operator=(const RowNodeReader &) = delete;

    // False on a fault (the tree parser then decides what the reply is).
    bool read(std::string_view rowText, Node &row);
    // Whether `rowText` may write a -0 (the nodes keep it signed, as the tree does).
    static bool mayHoldNegativeZero(std::string_view rowText);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Rows a reading thread takes at least: a list of fewer than twice as many is read on the
// calling thread.
inline constexpr std::size_t kRowsPerThread = 2000;

namespace detail {

// The threads that read `rows` rows: one per `perThread` rows, at most four, at most one a
// core.
std::size_t rowThreads(std::size_t rows, std::size_t perThread);

// What one thread read of a run of rows.
template <class Rule>
struct RowRun {
    typename Rule::Value rows;
    bool fault = false;   // only the whole tree can read the reply
    bool failed = false;  // a row broke its record; `error` says how
    ReadError error;
};

// Reads rows `texts` (the first at `first` in the list). Past a row that breaks its record
// the rest are only read through, for a fault that would make the reply no JSON.
template <class Rule>
void readRowRun(const RowStream &stream, std::span<const std::string_view> texts, std::size_t first,
                RowRun<Rule> &run) {
    using Row = typename Rule::Row;
    run.rows.reserve(qsizetype(texts.size()));
    const auto take = [&](Row &&r) { run.rows.append(Rule::wrap(std::move(r))); };
    RowTextReader reader(stream);
    Json row;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!reader.read(texts[i], row)) {
            run.fault = true;
            return;
        }
        if (!readListElement<Row>(row, qsizetype(first + i), run.error, take)) {
            run.failed = true;
            run.rows.clear();
            for (++i; i < texts.size(); ++i) {
                if (!reader.check(texts[i])) {
                    run.fault = true;
                    return;
                }
            }
            return;
        }
    }
}

// The rows read in runs on `threads` threads, in list order; false when only the whole tree
// can read the reply. A row that breaks its record leaves its error in `error` and no rows.
template <class Rule>
bool readRowsInRuns(const RowStream &stream, std::size_t threads, typename Rule::Value &rows,
                    std::optional<ReadError> &error) {
    const std::span<const std::string_view> texts = stream.rowTexts();
    const std::size_t count = texts.size();
    const std::size_t per = (count + threads - 1) / threads;
    std::vector<RowRun<Rule>> runs(threads);
    // The first run's list becomes the whole list, so only the later runs are moved in.
    runs[0].rows.reserve(qsizetype(count));
    std::vector<std::thread> workers;
    std::vector<std::size_t> unthreaded;  // runs no thread could be made for
    const auto span = [&](std::size_t run) {
        const std::size_t first = std::min(count, run * per);
        return texts.subspan(first, std::min(per, count - first));
    };
    for (std::size_t run = 1; run < threads; ++run) {
        try {
            workers.emplace_back(
                [&, run]() { readRowRun<Rule>(stream, span(run), run * per, runs[run]); });
        } catch (const std::system_error &) {
            unthreaded.push_back(run);
        }
    }
    readRowRun<Rule>(stream, span(0), 0, runs[0]);
    for (const std::size_t run : unthreaded) {
        readRowRun<Rule>(stream, span(run), run * per, runs[run]);
    }
    for (std::thread &worker : workers) {
        worker.join();
    }
    for (const RowRun<Rule> &run : runs) {
        if (run.fault) {
            return false;
        }
    }
    for (RowRun<Rule> &run : runs) {
        if (run.failed) {
            error = std::move(run.error);
            rows.clear();
            return true;
        }
        if (rows.isEmpty()) {
            rows = std::move(run.rows);
        } else {
            rows.append(std::move(run.rows));
        }
    }
    return true;
}

// The rows of a list read by `Rule` as the walk over the reply meets them, each record
// built where it lies in the list. Past a row that breaks its record the rest are only read
// through by the walk, for a fault that would make the reply no JSON.
template <class Rule>
class RecordSink final : public RowSink {
public:
    typename Rule::Value rows;
    std::optional<ReadError> failure;

    void row(const Node &node, std::string_view, std::size_t index) override {
        using Row = typename Rule::Row;
        if (failure) {
            return;
        }
        ReadError error;
        bool ok = false;
        if constexpr (ReadsInPlace<Row>) {
            ok = appendListElement<Row>(node, qsizetype(index), error, rows);
        } else {
            ok = readListElement<Row>(node, qsizetype(index), error,
                                      [&](Row &&r) { rows.append(Rule::wrap(std::move(r))); });
        }
        if (!ok) {
            failure = std::move(error);
            rows.clear();
        }
    }
    // Room for a quarter more than the first row's size foretells, so that the list is
    // not moved as it grows; never more than twice the text's own bytes.
    void expect(std::size_t count, std::size_t bytes) override {
        using Element = typename Rule::Value::value_type;
        const std::size_t most = (2 * bytes + 4096) / sizeof(Element);
        rows.reserve(qsizetype(std::min(most, count + count / 4 + 16)));
    }
    void drop() override {
        rows.clear();
        failure.reset();
    }
};

}  // namespace detail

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
// `perThread`: see kRowsPerThread (tests read small lists on several threads); `window`: see
// kRowWindow (tests read small replies in windows).
template <HasRowList T>
RowsRead<T> readRows(std::string_view text, bool padded, const KeepRow &keep = {},
                     std::size_t perThread = kRowsPerThread, std::size_t window = kRowWindow) {
    using Trait = RowList<T>;
    using Rule = typename Trait::Rule;
    using Row = typename Rule::Row;
    RowsRead<T> out;
    // Records read from nodes take their rows as the one walk over the reply reads them.
    constexpr bool kNodes = requires(const Node &node) {
        NodeRecord<Row>::read(node);
    };
    detail::RecordSink<Rule> sink;
    RowStream stream(text, padded, std::span<const std::string_view>(Trait::path),
                     kNodes && !keep ? &sink : nullptr, window);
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
    const auto pathed = [](ReadError &error) {
        for (auto key = std::rbegin(Trait::path); key != std::rend(Trait::path); ++key) {
            error.inKey(*key);
        }
    };
    if (stream.sunk()) {
        if (sink.failure) {
            pathed(*sink.failure);
            out.record = ReadResult<T>(std::move(*sink.failure));
        } else {
            rows = std::move(sink.rows);
            out.record = std::move(read);
        }
        out.json = std::move(stream.tree());
        out.streamed = true;
        return out;
    }
    const std::size_t count = stream.rowCount();
    rows.reserve(qsizetype(count));
    // A list without rows to keep is read in runs, on several threads when it is long.
    const std::size_t threads = detail::rowThreads(stream.rowTexts().size(), perThread);
    if (!keep && !stream.rowTexts().empty() && stream.rowTexts().size() == count) {
        std::optional<ReadError> failure;
        if (!detail::readRowsInRuns<Rule>(stream, threads, rows, failure)) {
            return wholly();
        }
        if (failure) {
            for (auto key = std::rbegin(Trait::path); key != std::rend(Trait::path); ++key) {
                failure->inKey(*key);
            }
            out.record = ReadResult<T>(std::move(*failure));
        } else {
            out.record = std::move(read);
        }
        out.json = std::move(stream.tree());
        out.streamed = true;
        return out;
    }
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
