#include "RowStream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "IndexTape.h"
#include "NodeTape.h"
#include "OnDemandTree.h"
#include "TreeBuilder.h"

namespace rules {

namespace {

// Parsers kept on each thread for the next reply, so that the pages of a paged list (hundreds
// of small replies) do not each allocate a parser's buffers. Only small ones are kept: a big
// reply's buffers go with it.
constexpr std::size_t kKeptParserCapacity = 64 * 1024;
constexpr std::size_t kKeptParsers = 4;
// Replies up to this size with a sink have their rows laid out from one index of the text.
constexpr std::size_t kIndexedText = kKeptParserCapacity;

template <class Parser>
class PooledParser {
public:
    PooledParser() {
        std::vector<std::unique_ptr<Parser>> &kept = spares();
        if (kept.empty()) {
            m_parser = std::make_unique<Parser>();
        } else {
            m_parser = std::move(kept.back());
            kept.pop_back();
        }
    }
    ~PooledParser() {
        std::vector<std::unique_ptr<Parser>> &kept = spares();
        if (m_parser->capacity() <= kKeptParserCapacity && kept.size() < kKeptParsers) {
            kept.push_back(std::move(m_parser));
        }
    }
    PooledParser(const PooledParser &) = delete;
    PooledParser &operator=(const PooledParser &) = delete;

    Parser &operator*() const { return *m_parser; }
    Parser *operator->() const { return m_parser.get(); }
    // Its buffers freed now: the reply is read another way.
    void release() { *m_parser = Parser(); }

private:
    static std::vector<std::unique_ptr<Parser>> &spares() {
        thread_local std::vector<std::unique_ptr<Parser>> kept;
        return kept;
    }

    std::unique_ptr<Parser> m_parser;
};

}  // namespace

// One of two readers holds the rows: the on-demand one for a reply that reads cleanly (it
// keeps an index of the text and no tree), else the tree parser, as before.
struct RowStream::Parsed {
    simdjson::padded_string copy;
    std::string_view text;  // padded: in place, or the copy

    bool onDemand = false;
    PooledParser<simdjson::ondemand::parser> onDemandParser;
    simdjson::ondemand::document document;
    simdjson::ondemand::array_iterator onDemandNext;
    std::size_t onDemandRows = 0;
    std::size_t onDemandRead = 0;  // rows handed out or checked
    // One builder for all rows: it learns their width.
    detail::OnDemandTree rowTree;
    int rowNesting = 0;  // containers around a row
    // Each row's text, when every row is an object.
    std::vector<std::string_view> rowTexts;
    // The row being read, for a sink.
    detail::NodeTape rowNodes;
    bool sunkNegativeZero = false;  // the walk for the sink met a row with a -0.0
    std::size_t listAt = 0;         // where the rows' list starts in the text

    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::dom::array rows;
    simdjson::dom::array::iterator next;
    bool zeroMayBeNegative = false;  // for the tree parser's rows (TreeBuilder)
};

namespace {

// Builds the reply's tree down the path with an empty list where the rows are, noting the
// rows. Gives up (doubt) where the old reading could differ: a key of the path given twice
// (only the last counts, in the first one's place), or no list at the path.
class OuterBuilder {
public:
    OuterBuilder(std::span<const std::string_view> path, detail::TreeBuilder &builder)
        : m_path(path), m_builder(builder) {}

    bool doubt = false;
    simdjson::dom::array rows;

    Json build(simdjson::dom::element element, std::size_t depth) {
        if (element.type() != simdjson::dom::element_type::OBJECT) {
            doubt = true;
            return Json();
        }
        int seen = 0;
        Json tree = detail::TreeBuilder::buildObject(
            element.get_object().value_unsafe(),
            [&](std::string_view key, simdjson::dom::element item) -> Json {
                if (doubt) {
                    return Json();
                }
                if (key != m_path[depth]) {
                    return m_builder.build(item);
                }
                if (++seen > 1) {
                    doubt = true;
                    return Json();
                }
                if (depth + 1 < m_path.size()) {
                    return build(item, depth + 1);
                }
                if (item.type() != simdjson::dom::element_type::ARRAY) {
                    doubt = true;
                    return Json();
                }
                rows = item.get_array().value_unsafe();
                return Json::array();
            });
        if (seen == 0) {
            doubt = true;
        }
        return tree;
    }

private:
    std::span<const std::string_view> m_path;
    detail::TreeBuilder &m_builder;
};

// The first walk of the on-demand reader: builds the reply's tree down the path with an
// empty list where the rows are and counts the rows and takes their texts. Object rows are
// stepped over by their brackets, which alone do not vouch for them (a row stepped over
// unread can end in the wrong place): each is read through later, all of it, and a fault
// then sends the reply to the tree parser. Other rows have their structure read here. A
// fault in a row shows when the row is read or, past a row that failed its record, when the
// rest is checked (restIsClean). Gives up (doubt) on anything the tree parser's way treats
// specially.
class OnDemandOuter {
public:
    OnDemandOuter(std::span<const std::string_view> path, detail::OnDemandTree &tree,
                  simdjson::ondemand::document &document, std::vector<std::string_view> &rowTexts,
                  RowSink *sink, detail::NodeTape &rowNodes, const char *end)
        : m_path(path),
          m_tree(tree),
          m_document(document),
          m_rowTexts(rowTexts),
          m_sink(sink),
          m_rowNodes(rowNodes),
          m_end(end) {}

    bool doubt = false;
    bool negativeZero = false;  // a row holds a -0.0
    std::size_t rows = 0;
    const char *listStart = nullptr;  // the first byte of the rows' list

    Json build(simdjson::ondemand::object object, std::size_t depth) {
        int seen = 0;
        Json tree = m_tree.buildObject(
            object, [&](std::string_view key, simdjson::ondemand::value item) -> Json {
                if (key != m_path[depth]) {
                    return m_tree.build(item);
                }
                if (++seen > 1) {
                    return giveUp();
                }
                simdjson::ondemand::json_type type;
                if (item.type().get(type)) {
                    return giveUp();
                }
                if (depth + 1 < m_path.size()) {
                    simdjson::ondemand::object inner;
                    if (type != simdjson::ondemand::json_type::object ||
                        item.get_object().get(inner)) {
                        return giveUp();
                    }
                    return build(inner, depth + 1);
                }
                simdjson::ondemand::array list;
                listStart = item.raw_json_token().data();
                if (type != simdjson::ondemand::json_type::array || item.get_array().get(list)) {
                    return giveUp();
                }
                bool allObjects = true;
                for (auto element : list) {
                    simdjson::ondemand::value row;
                    if (element.get(row)) {
                        return giveUp();
                    }
                    ++rows;
                    // A sink takes each row read through as nodes, whatever its kind.
                    if (m_sink) {
                        const char *const start = row.raw_json_token().data();
                        if (!m_rowNodes.lay(row) || m_rowNodes.negativeZero()) {
                            negativeZero = m_rowNodes.negativeZero();
                            return giveUp();
                        }
                        // Past the row the walk stands on the comma or bracket after it.
                        const char *end = nullptr;
                        if (m_document.current_location().get(end) || end <= start) {
                            return giveUp();
                        }
                        while (end > start && isSpace(end[-1])) {
                            --end;
                        }
                        if (rows == 1) {
                            const auto left = std::size_t(m_end - start);
                            m_sink->expect(left / std::size_t(end - start + 1), left);
                        }
                        m_sink->row(m_rowNodes.row(),
                                    std::string_view(start, std::size_t(end - start)), rows - 1);
                        continue;
                    }
                    simdjson::ondemand::json_type rowType;
                    if (row.type().get(rowType)) {
                        return giveUp();
                    }
                    // An object row is stepped over by its brackets and its text taken: every
                    // reader after this walk reads all of a row (in runs from its text, else
                    // in order), and a row that reads through as JSON ends where the brackets
                    // say. Between rows the walk checks the commas itself.
                    if (allObjects && rowType == simdjson::ondemand::json_type::object) {
                        simdjson::ondemand::object members;
                        std::string_view text;
                        if (row.get_object().get(members) || members.raw_json().get(text)) {
                            return giveUp();
                        }
                        m_rowTexts.push_back(text);
                        continue;
                    }
                    // A row that is no object leaves the rows to be read in order; from there
                    // on each row's structure is read before the walk goes on.
                    const char *const start = row.raw_json_token().data();
                    m_tree.checkStructure(row);
                    if (m_tree.failed) {
                        return Json();
                    }
                    const char *end = nullptr;
                    if (allObjects && (rowType != simdjson::ondemand::json_type::object ||
                                       m_document.current_location().get(end))) {
                        allObjects = false;
                        m_rowTexts.clear();
                    }
                    if (allObjects) {
                        m_rowTexts.emplace_back(start, std::size_t(end - start));
                    }
                }
                return Json::array();
            });
        if (seen == 0) {
            doubt = true;
        }
        return tree;
    }

private:
    std::span<const std::string_view> m_path;
    detail::OnDemandTree &m_tree;
    simdjson::ondemand::document &m_document;
    std::vector<std::string_view> &m_rowTexts;
    RowSink *m_sink;
    detail::NodeTape &m_rowNodes;
    const char *m_end;  // of the text

    static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // Ends the walk at once: the rest of the text is not stepped over unread.
    Json giveUp() {
        doubt = true;
        m_tree.failed = true;
        return Json();
    }
};

// The second walk: from the top down the path to the rows, the iterator on the first row.
bool findOnDemandRows(simdjson::ondemand::document &document,
                      std::span<const std::string_view> path,
                      simdjson::ondemand::array_iterator &first) {
    simdjson::ondemand::object object;
    if (document.get_object().get(object)) {
        return false;
    }
    for (std::size_t depth = 0; depth < path.size(); ++depth) {
        bool found = false;
        for (auto field : object) {
            if (field.error()) {
                return false;
            }
            std::string_view key;
            if (!detail::OnDemandTree::keyOf(field.value_unsafe(), key)) {
                return false;
            }
            if (key != path[depth]) {
                continue;
            }
            simdjson::ondemand::value item = field.value_unsafe().value();
            if (depth + 1 < path.size()) {
                if (item.get_object().get(object)) {
                    return false;
                }
            } else {
                simdjson::ondemand::array list;
                if (item.get_array().get(list) || list.begin().get(first)) {
                    return false;
                }
            }
            found = true;
            break;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

std::size_t pastBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    return at;
}

// Where a window of the text may end: just past the first '}' at or after `from` (where a
// row, or something inside one, closes), else at the end of the text.
std::size_t cutAfter(std::string_view text, std::size_t from) {
    if (from >= text.size()) {
        return text.size();
    }
    const void *brace = std::memchr(text.data() + from, '}', text.size() - from);
    return brace ? std::size_t(static_cast<const char *>(brace) - text.data()) + 1 : text.size();
}

// Walks the top of the reply down the path to the rows' list, every value met before it
// read through; the list's first byte into `list`. False when the window ends before it, or
// anything on the way is not as the one walk would take it.
bool findListInWindow(simdjson::ondemand::document &document,
                      std::span<const std::string_view> path, detail::OnDemandTree &tree,
                      const char *&list) {
    simdjson::ondemand::object object;
    if (document.get_object().get(object)) {
        return false;
    }
    for (std::size_t depth = 0; depth < path.size(); ++depth) {
        bool found = false;
        for (auto field : object) {
            std::string_view key;
            if (field.error() || !detail::OnDemandTree::keyOf(field.value_unsafe(), key)) {
                return false;
            }
            simdjson::ondemand::value item = field.value_unsafe().value();
            if (key != path[depth]) {
                tree.setOuterNesting(int(depth) + 1);
                tree.check(item);
                if (tree.failed) {
                    return false;
                }
                continue;
            }
            if (depth + 1 < path.size()) {
                if (item.get_object().get(object)) {
                    return false;
                }
            } else {
                simdjson::ondemand::json_type type;
                if (item.type().get(type) || type != simdjson::ondemand::json_type::array) {
                    return false;
                }
                list = item.raw_json_token().data();
            }
            found = true;
            break;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// Takes the rows of a reply whose list is empty: none may come.
class NoRows final : public RowSink {
public:
    bool any = false;
    void row(const Node &, std::string_view, std::size_t) override { any = true; }
    void expect(std::size_t, std::size_t) override {}
    void drop() override { any = false; }
};

}  // namespace

bool RowStream::keepRest(RowStream &outer, std::size_t rows) {
    m_tree = std::move(outer.tree());
    m_parsed->onDemand = true;
    m_parsed->onDemandRows = rows;
    m_parsed->onDemandRead = rows;
    m_sunk = true;
    m_shape = Shape::Rows;
    return true;
}

bool RowStream::readInWindows(std::span<const std::string_view> path, RowSink *sink,
                              std::size_t window) {
    const std::string_view text = m_parsed->text;
    const std::size_t size = text.size();
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    std::vector<char> buffer;
    // The text up to `to`, copied into the buffer with blanks behind it (the index takes a
    // ']' there for a sign to check the brackets) and indexed by the on-demand reader. While
    // the cut falls inside a text (the index then refuses it) it moves on past the next '}',
    // a few times at most.
    const auto parseHead = [&](std::size_t &to) {
        constexpr int kMostCuts = 8;
        for (int cuts = 0;; ++cuts) {
            if (buffer.size() < to + simdjson::SIMDJSON_PADDING) {
                buffer.resize(to + simdjson::SIMDJSON_PADDING);
            }
            std::memcpy(buffer.data(), text.data(), to);
            std::memset(buffer.data() + to, ' ', simdjson::SIMDJSON_PADDING);
            if (!parser.iterate(buffer.data(), to, buffer.size()).get(document)) {
                return true;
            }
            if (to == size || cuts == kMostCuts) {
                return false;
            }
            to = cutAfter(text, to);
        }
    };
    // The rows of each window, laid out from its index alone.
    detail::IndexTape nodes;
    nodes.keepOnly(sink->keys());
    // The rows' windows are indexed where they lie: the reply has the parser's padding
    // behind it, and the row reader reads no further than that.
    const auto indexRows = [&](std::size_t from, std::size_t &to) {
        constexpr int kMostCuts = 8;
        for (int cuts = 0;; ++cuts) {
            if (nodes.index(text.data() + from, to - from)) {
                return true;
            }
            if (to == size || cuts == kMostCuts) {
                return false;
            }
            to = cutAfter(text, to);
        }
    };

    // The list's place, from a first window over the top of the reply.
    std::size_t to = cutAfter(text, window);
    const char *list = nullptr;
    detail::OnDemandTree head;
    if (!parseHead(to) || !findListInWindow(document, path, head, list) || !list || *list != '[') {
        return false;
    }
    const auto listAt = std::size_t(list - buffer.data());
    std::size_t at = pastBlanks(text, listAt + 1);
    std::size_t listEnd = 0;  // past the list's ']'
    if (at < size && text[at] == ']') {
        listEnd = at + 1;
    }
    m_parsed->rowNesting = int(path.size()) + 1;
    nodes.setOuterNesting(m_parsed->rowNesting);
    std::size_t rows = 0;
    while (listEnd == 0) {
        to = cutAfter(text, at + window);
        if (!indexRows(at, to)) {
            return false;
        }
        // Its rows, each followed by a comma, or cut by the window's end.
        std::size_t token = 0;
        std::size_t taken = 0;
        while (token < nodes.tokens()) {
            const char *const start = nodes.at(token);
            if (*start != '{') {
                return false;  // rows that are no objects are read in the one walk
            }
            // A row cut by the window's end fails here, and the next window starts with it.
            if (!nodes.lay(token)) {
                if (nodes.negativeZero()) {
                    return false;
                }
                break;
            }
            if (nodes.negativeZero()) {
                return false;
            }
            // The row ends before the next token, or at the window's end.
            const char *end = token < nodes.tokens() ? nodes.at(token) : text.data() + to;
            if (end <= start) {
                return false;
            }
            while (end > start && isBlank(end[-1])) {
                --end;
            }
            const auto first = std::size_t(start - text.data());
            const auto last = std::size_t(end - text.data());
            if (last > to) {
                return false;
            }
            ++rows;
            ++taken;
            if (rows == 1) {
                sink->expect((size - first) / (last - first + 1), size - first);
            }
            sink->row(nodes.row(), text.substr(first, last - first), rows - 1);
            // What follows the row in the reply: another row, or the list's end.
            const std::size_t next = pastBlanks(text, last);
            if (next < size && text[next] == ']') {
                listEnd = next + 1;
                break;
            }
            if (next >= size || text[next] != ',') {
                return false;
            }
            at = pastBlanks(text, next + 1);
            if (nodes.charAt(token) == ',') {
                ++token;
            }
        }
        if (taken == 0) {
            // A row longer than the window, or a fault the one walk reports.
            if (to == size) {
                return false;
            }
            window *= 2;
        }
    }
    // The rest of the reply on its own, with its list empty, read as the one walk reads it.
    std::string rest;
    rest.reserve(listAt + 1 + (size - listEnd) + 1);
    rest.append(text.substr(0, listAt + 1));
    rest.append(text.substr(listEnd - 1));
    NoRows none;
    RowStream outer(rest, false, path, &none, 0);
    if (outer.shape() != Shape::Rows || !outer.sunk() || none.any) {
        return false;
    }
    return keepRest(outer, rows);
}

namespace {

// The tape of this thread's small replies: a ledger's hundreds of pages share its index
// buffers. A sink that reads a reply of its own while it takes a row gets a tape of its own.
class SmallReplyTape {
public:
    SmallReplyTape() : m_tape(tape()) {
        if (m_tape.busy) {
            m_own = std::make_unique<detail::IndexTape>();
        }
        m_tape.busy = true;
    }
    ~SmallReplyTape() {
        if (!m_own) {
            m_tape.busy = false;
        }
    }
    SmallReplyTape(const SmallReplyTape &) = delete;
    SmallReplyTape &operator=(const SmallReplyTape &) = delete;

    detail::IndexTape &operator*() { return m_own ? *m_own : m_tape.nodes; }

private:
    struct Kept {
        detail::IndexTape nodes;
        bool busy = false;
    };
    static Kept &tape() {
        thread_local Kept kept;
        return kept;
    }
    Kept &m_tape;
    std::unique_ptr<detail::IndexTape> m_own;
};

}  // namespace

bool RowStream::readIndexed(std::span<const std::string_view> path, RowSink *sink) {
    const std::string_view text = m_parsed->text;
    const std::size_t size = text.size();
    SmallReplyTape tape;
    detail::IndexTape &nodes = *tape;
    nodes.forgetLayouts();
    std::size_t token = 0;
    if (!nodes.index(text.data(), size) || !nodes.findList(path, token)) {
        return false;
    }
    const auto listAt = std::size_t(nodes.at(token) - text.data());
    m_parsed->rowNesting = int(path.size()) + 1;
    nodes.setOuterNesting(m_parsed->rowNesting);
    nodes.keepOnly(sink->keys());
    std::size_t rows = 0;
    ++token;
    if (nodes.charAt(token) != ']') {
        for (;;) {
            // Rows that are no objects are read in the one walk.
            if (nodes.charAt(token) != '{') {
                return false;
            }
            const char *const start = nodes.at(token);
            if (!nodes.lay(token) || nodes.negativeZero() || token >= nodes.tokens()) {
                return false;
            }
            const char *end = nodes.at(token);
            while (end > start && isBlank(end[-1])) {
                --end;
            }
            ++rows;
            const auto first = std::size_t(start - text.data());
            if (rows == 1) {
                sink->expect((size - first) / std::size_t(end - start + 1), size - first);
            }
            sink->row(nodes.row(), std::string_view(start, std::size_t(end - start)), rows - 1);
            const char after = nodes.charAt(token);
            if (after == ']') {
                break;
            }
            if (after != ',') {
                return false;
            }
            ++token;
        }
    }
    const auto listEnd = std::size_t(nodes.at(token) - text.data());  // its ']'
    // The rest of the reply, its list empty, read as the one walk reads it: that walk checks
    // all the text the rows' tokens did not, and that the list found is the path's one.
    std::string rest;
    rest.reserve(listAt + 1 + (size - listEnd) + simdjson::SIMDJSON_PADDING);
    rest.append(text.substr(0, listAt + 1));
    rest.append(text.substr(listEnd));
    const std::size_t restSize = rest.size();
    rest.append(simdjson::SIMDJSON_PADDING, ' ');
    NoRows none;
    RowStream outer(std::string_view(rest.data(), restSize), true, path, &none, 0);
    if (outer.shape() != Shape::Rows || !outer.sunk() || none.any ||
        outer.m_parsed->listAt != listAt) {
        return false;
    }
    return keepRest(outer, rows);
}

RowStream::RowStream(std::string_view text, bool padded, std::span<const std::string_view> path,
                     RowSink *sink, std::size_t window)
    : m_text(text) {
    m_parsed = std::make_unique<Parsed>();
    if (padded) {
        m_parsed->text = text;
    } else {
        m_parsed->copy = simdjson::padded_string(text);
        m_parsed->text = std::string_view(m_parsed->copy.data(), m_parsed->copy.size());
    }
    if (sink && window > 0 && text.size() > 2 * window) {
        if (readInWindows(path, sink, window)) {
            return;
        }
        sink->drop();
    } else if (sink && window > 0 && text.size() <= kIndexedText) {
        if (readIndexed(path, sink)) {
            return;
        }
        sink->drop();
    }
    if (readOnDemand(path, sink)) {
        return;
    }
    if (sink) {
        sink->drop();
        // Rows with a -0.0 are read from the whole tree, wherever it lies, as without a sink.
        if (m_parsed->sunkNegativeZero) {
            m_parsed->onDemand = true;
            if (auto whole = wholeTree()) {
                m_tree = std::move(*whole);
                m_shape = Shape::Whole;
            }
            return;
        }
    }
    // The on-demand reader fails past the depth limit; the tree readers recurse, so the
    // text's nesting is counted before they run.
    if (!nestsWithinLimit()) {
        m_parsed.reset();
        return;
    }
    m_parsed->onDemandParser.release();  // its index is not needed now
    if (m_parsed->parser.parse(m_parsed->text.data(), m_parsed->text.size(), false)
            .get(m_parsed->root) != simdjson::SUCCESS) {
        // What simdjson refuses (numbers beyond 64 bits, a byte order mark) nlohmann may read.
        m_parsed.reset();
        if (auto whole = detail::decodeByNlohmann(text)) {
            m_tree = std::move(*whole);
            m_shape = Shape::Whole;
        }
        return;
    }
    m_parsed->zeroMayBeNegative = detail::mayHoldNegativeZero(text);
    detail::TreeBuilder builder;
    builder.zeroMayBeNegative = m_parsed->zeroMayBeNegative;
    OuterBuilder outer(path, builder);
    Json tree = outer.build(m_parsed->root, 0);
    if (!outer.doubt && !builder.ambiguous) {
        m_tree = std::move(tree);
        m_parsed->rows = outer.rows;
        m_parsed->next = m_parsed->rows.begin();
        m_shape = Shape::Rows;
        return;
    }
    tree = nullptr;
    if (auto whole = wholeTree()) {
        m_tree = std::move(*whole);
        m_shape = Shape::Whole;
    }
}

RowStream::~RowStream() = default;

bool RowStream::readOnDemand(std::span<const std::string_view> path, RowSink *sink) {
    Parsed &parsed = *m_parsed;
    if (parsed.onDemandParser
            ->iterate(parsed.text.data(), parsed.text.size(),
                      parsed.text.size() + simdjson::SIMDJSON_PADDING)
            .get(parsed.document)) {
        return false;
    }
    simdjson::ondemand::object top;
    if (parsed.document.get_object().get(top)) {
        return false;
    }
    detail::OnDemandTree tree;
    // Containers around a row: the top object, the objects on the path, the list.
    parsed.rowNesting = int(path.size()) + 1;
    parsed.rowNodes.setOuterNesting(parsed.rowNesting);
    parsed.rowNodes.keepOnly(sink ? sink->keys() : std::span<const std::string_view>());
    OnDemandOuter outer(path, tree, parsed.document, parsed.rowTexts, sink, parsed.rowNodes,
                        parsed.text.data() + parsed.text.size());
    Json built = outer.build(top, 0);
    parsed.sunkNegativeZero = outer.negativeZero;
    // Anything after the top object is a fault the tree parser reports.
    const char *after = nullptr;
    const bool trailing = !parsed.document.current_location().get(after);
    if (outer.doubt || tree.failed || tree.ambiguous || trailing) {
        parsed.rowTexts.clear();
        return false;
    }
    if (outer.listStart) {
        parsed.listAt = std::size_t(outer.listStart - parsed.text.data());
    }
    if (sink) {
        parsed.onDemand = true;
        parsed.onDemandRows = outer.rows;
        parsed.onDemandRead = outer.rows;
        m_sunk = true;
        m_tree = std::move(built);
        m_shape = Shape::Rows;
        return true;
    }
    parsed.document.rewind();
    if (!findOnDemandRows(parsed.document, path, parsed.onDemandNext)) {
        return false;
    }
    parsed.onDemand = true;
    parsed.onDemandRows = outer.rows;
    parsed.rowTree.setOuterNesting(parsed.rowNesting);
    if (parsed.rowTexts.size() != outer.rows) {
        parsed.rowTexts.clear();
    }
    m_tree = std::move(built);
    m_shape = Shape::Rows;
    return true;
}

std::size_t RowStream::rowCount() const {
    if (m_shape != Shape::Rows) {
        return 0;
    }
    return m_parsed->onDemand ? m_parsed->onDemandRows : m_parsed->rows.size();
}

bool RowStream::nextRow(Json &row) {
    if (m_parsed->onDemand) {
        simdjson::ondemand::value value;
        detail::OnDemandTree &tree = m_parsed->rowTree;
        tree.failed = false;
        tree.ambiguous = false;
        if ((*m_parsed->onDemandNext).get(value)) {
            return false;
        }
        tree.assign(row, value);
        ++m_parsed->onDemandNext;
        ++m_parsed->onDemandRead;
        return !tree.failed && !tree.ambiguous;
    }
    detail::TreeBuilder builder;
    builder.zeroMayBeNegative = m_parsed->zeroMayBeNegative;
    row = builder.build(*m_parsed->next);
    ++m_parsed->next;
    return !builder.ambiguous;
}

bool RowStream::restIsClean() {
    if (m_shape != Shape::Rows || !m_parsed->onDemand) {
        return true;  // the tree parser has read every row already
    }
    detail::OnDemandTree &tree = m_parsed->rowTree;
    for (; m_parsed->onDemandRead < m_parsed->onDemandRows; ++m_parsed->onDemandRead) {
        simdjson::ondemand::value value;
        if ((*m_parsed->onDemandNext).get(value)) {
            return false;
        }
        tree.failed = false;
        tree.ambiguous = false;
        tree.check(value);
        ++m_parsed->onDemandNext;
        if (tree.failed || tree.ambiguous) {
            return false;
        }
    }
    return true;
}

std::span<const std::string_view> RowStream::rowTexts() const {
    if (m_shape != Shape::Rows || !m_parsed->onDemand) {
        return {};
    }
    return m_parsed->rowTexts;
}

// Each reader parses a row's text on its own, inside the reply's padded buffer.
struct RowTextReader::State {
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document document;
    detail::OnDemandTree tree;
    const char *end = nullptr;  // of the readable buffer, padding included

    bool start(std::string_view text, simdjson::ondemand::value &value) {
        tree.failed = false;
        tree.ambiguous = false;
        const std::size_t capacity = std::size_t(end - text.data());
        return !parser.iterate(text.data(), text.size(), capacity).get(document) &&
               !document.get_value().get(value);
    }
    // After a row: read cleanly, and read to its end.
    bool finish() {
        const char *after = nullptr;
        const bool atEnd = document.current_location().get(after) != simdjson::SUCCESS;
        return !tree.failed && !tree.ambiguous && atEnd;
    }
};

RowTextReader::RowTextReader(const RowStream &stream) : m_state(std::make_unique<State>()) {
    const std::string_view text = stream.m_parsed->text;
    m_state->end = text.data() + text.size() + simdjson::SIMDJSON_PADDING;
    m_state->tree.setOuterNesting(stream.m_parsed->rowNesting);
}

RowTextReader::~RowTextReader() = default;

bool RowTextReader::read(std::string_view rowText, Json &row) {
    simdjson::ondemand::value value;
    if (!m_state->start(rowText, value)) {
        return false;
    }
    m_state->tree.assign(row, value);
    return m_state->finish();
}

bool RowTextReader::check(std::string_view rowText) {
    simdjson::ondemand::value value;
    if (!m_state->start(rowText, value)) {
        return false;
    }
    m_state->tree.check(value);
    return m_state->finish();
}

// Each row's text read on its own by the on-demand reader into nodes, inside the reply's
// padded buffer. A row nested too deep with the containers around it is refused here as
// the tree parser refuses the reply.
struct RowNodeReader::State {
    // Kept on the thread for the next row reader: a ledger reads hundreds of small pages.
    PooledParser<simdjson::ondemand::parser> parser;
    simdjson::ondemand::document document;
    detail::NodeTape nodes;
    const char *end = nullptr;  // of the readable buffer, padding included
};

RowNodeReader::RowNodeReader(const RowStream &stream) : m_state(std::make_unique<State>()) {
    const std::string_view text = stream.m_parsed->text;
    m_state->end = text.data() + text.size() + simdjson::SIMDJSON_PADDING;
    m_state->nodes.setOuterNesting(stream.m_parsed->rowNesting);
}

RowNodeReader::~RowNodeReader() = default;

bool RowNodeReader::read(std::string_view rowText, Node &row) {
    State &state = *m_state;
    const std::size_t capacity = std::size_t(state.end - rowText.data());
    simdjson::ondemand::value value;
    if (capacity < rowText.size() + simdjson::SIMDJSON_PADDING ||
        state.parser->iterate(rowText.data(), rowText.size(), capacity).get(state.document) ||
        state.document.get_value().get(value) || !state.nodes.lay(value)) {
        return false;
    }
    // Read to its end: nothing may follow the row.
    const char *after = nullptr;
    if (state.document.current_location().get(after) == simdjson::SUCCESS) {
        return false;
    }
    row = state.nodes.row();
    return true;
}

bool RowNodeReader::mayHoldNegativeZero(std::string_view rowText) {
    return detail::mayHoldNegativeZero(rowText);
}

std::size_t detail::rowThreads(std::size_t rows, std::size_t perThread) {
    constexpr std::size_t kMostThreads = 4;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t byRows = rows / std::max<std::size_t>(1, perThread);
    return byRows < 2 ? 1 : std::min({kMostThreads, cores, byRows});
}

bool RowStream::nestsWithinLimit() {
    if (!m_nestingCounted) {
        m_nestsWithinLimit = detail::nestsWithinLimit(m_text);
        m_nestingCounted = true;
    }
    return m_nestsWithinLimit;
}

std::optional<Json> RowStream::wholeTree() {
    if (!nestsWithinLimit()) {
        return std::nullopt;
    }
    if (m_parsed && m_parsed->onDemand) {
        // The rows were walked on demand: the tree parser reads the whole reply afresh.
        m_parsed->onDemand = false;
        m_parsed->onDemandParser.release();
        if (m_parsed->parser.parse(m_parsed->text.data(), m_parsed->text.size(), false)
                .get(m_parsed->root) != simdjson::SUCCESS) {
            return detail::decodeByNlohmann(m_text);
        }
    }
    if (m_parsed) {
        detail::TreeBuilder builder;
        builder.zeroMayBeNegative = detail::mayHoldNegativeZero(m_text);
        Json whole = builder.build(m_parsed->root);
        if (!builder.ambiguous) {
            return whole;
        }
    }
    return detail::decodeByNlohmann(m_text);
}

Json withRows(Json tree, std::span<const std::string_view> path, Json rows) {
    Json *at = &tree;
    for (const std::string_view key : path) {
        if (!at->is_object()) {
            return tree;
        }
        const auto found = at->find(key);
        if (found == at->end()) {
            return tree;
        }
        at = &*found;
    }
    *at = std::move(rows);
    return tree;
}

}  // namespace rules
