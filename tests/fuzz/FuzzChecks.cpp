/*
 * Runs one text through several readers and compares their results as strings, aborting at the
 * first difference. checkDecode holds both ways of decoding to the tree parser, then the tree
 * parser to nlohmann where that can judge. The exported row checks run checkRows on their model,
 * which holds the row readers to the record built from the tree. Nothing is kept between calls, so
 * the checks may run in any order.
 */
#include "FuzzChecks.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "models/RowLists.h"
#include "models/rules/TreeParser.h"

namespace fuzzchecks {

namespace {

using rules::Json;

// The labels are fixed: callers pass the result under test first and the expected one second, even
// when the tree parser is itself under test.
[[noreturn]] void disagree(const char *what, const std::string &fast, const std::string &tree) {
    std::fprintf(stderr, "fuzz: %s\n  fast: %s\n  tree: %s\n", what, fast.c_str(), tree.c_str());
    std::abort();
}

void expect(bool same, const char *what) {
    if (!same) {
        disagree(what, "", "");
    }
}

// Every value's kind in document order (signed and unsigned apart) and the text: equal for
// two trees only when they are the same tree.
std::string exactly(const Json &value) {
    // The text alone can't tell a signed 1 from an unsigned one. The letters can: [1] gives "cg"
    // when the 1 is unsigned and "cf" when it is signed.
    std::string kinds;
    const auto walk = [&kinds](const auto &self, const Json &at) -> void {
        kinds += char('a' + int(at.type()));
        if (at.is_structured()) {
            for (const Json &item : at) {
                self(self, item);
            }
        }
    };
    walk(walk, value);
    return kinds + ' ' + rules::dump(value);
}

std::string shown(const std::optional<Json> &value) {
    return value ? exactly(*value) : std::string("no JSON");
}

// Without recursion: nlohmann reads texts nested far deeper than a stack allows.
int depthOf(const Json &value) {
    int deepest = 0;
    // Pairs a value with the number of containers around it, so 7 has depth 0, [] has 1 and [[7]]
    // has 2.
    std::vector<std::pair<const Json *, int>> open{{&value, 0}};
    while (!open.empty()) {
        // Must be a copy: pop_back and emplace_back would leave a reference into the vector
        // dangling.
        const auto [at, depth] = open.back();
        open.pop_back();
        if (at->is_structured()) {
            deepest = std::max(deepest, depth + 1);
            for (const Json &item : *at) {
                open.emplace_back(&item, depth + 1);
            }
        }
    }
    return deepest;
}

// The text with room behind it, read in place.
QByteArray roomy(std::string_view text) {
    QByteArray copy(text.data(), qsizetype(text.size()));
    // Only the capacity grows. The size stays that of the text, so the padding is never taken for
    // content.
    copy.reserve(copy.size() + rules::parsePadding());
    return copy;
}

// A failed read becomes its error text, so two readers agree on a bad record only if they report
// the same message.
template <class T>
std::string recordOf(const rules::ReadResult<T> &read) {
    return read ? rules::dump(read->toJson()) : read.errorText().toStdString();
}

template <class T>
void checkRows(std::string_view text) {
    using Trait = rules::RowList<T>;
    const std::optional<Json> tree = rules::detail::decodeByTree(text);
    // The fixed sentence is the error text readReplyRows must give for such input. The check
    // lambda returns before using it.
    const std::string expected = tree ? recordOf(T::fromJson(*tree)) : "a reply that is no JSON";
    const QByteArray inPlace = roomy(text);
    // Points into inPlace, which must stay alive and unchanged while the view is in use.
    const std::string_view inPlaceText(inPlace.constData(), std::size_t(inPlace.size()));
    const std::span<const std::string_view> path(Trait::path);
    const auto check = [&](const rules::RowsRead<T> &read, const char *way) {
        if (bool(read.json) != bool(tree)) {
            disagree(way, read.json ? rules::dump(*read.json) : "no JSON", shown(tree));
        }
        if (!tree) {
            return;
        }
        // Aborts on a missing record, which makes the dereference below valid.
        expect(bool(read.record), way);
        const std::string record = recordOf(*read.record);
        if (record != expected) {
            disagree(way, record, expected);
        }
        // A streamed read leaves its rows out of json, so the tree is compared with an empty array
        // at the path: for a path of one key k, {"k":[1,2]} counts as {"k":[]}.
        const Json rest = read.streamed ? rules::withRows(*tree, path, Json::array()) : *tree;
        if (exactly(*read.json) != exactly(rest)) {
            disagree(way, exactly(*read.json), exactly(rest));
        }
    };
    check(rules::readRows<T>(text, false), "rows on one thread");
    // The last argument stands where kRowsPerThread does below; 1 lets even a short text be split
    // into runs.
    check(rules::readRows<T>(text, false, {}, 1), "rows in runs on several threads");
    check(rules::readRows<T>(inPlaceText, true), "rows in place");
    check(rules::readRows<T>(inPlaceText, true, {}, 1), "rows in runs, in place");
    // Windows of a few bytes: every cut a long reply's windows can meet, on a short text.
    check(rules::readRows<T>(text, false, {}, rules::kRowsPerThread, 24), "rows in windows");
    const rules::RowsRead<T> kept =
        rules::readRows<T>(text, false, [](const Json &) { return true; });
    check(kept, "rows kept");
    if (kept.streamed && tree) {
        // The rows handed over one by one must equal the array at the path, in order. at() throws
        // on a missing key, so this relies on streamed meaning that the path was found.
        const Json *rows = &*tree;
        for (const std::string_view key : path) {
            rows = &rows->at(std::string(key));
        }
        if (exactly(kept.keptRows) != exactly(*rows)) {
            disagree("the kept rows", exactly(kept.keptRows), exactly(*rows));
        }
    }
    // Once without reserved room and once with it. Text that is no JSON is compared here too, by
    // its error message.
    for (const QByteArray &body : {QByteArray(text.data(), qsizetype(text.size())), inPlace}) {
        const std::string reply = recordOf(rules::readReplyRows<T>(body));
        if (reply != expected) {
            disagree("the reply read row by row", reply, expected);
        }
    }
}

}  // namespace

void checkDecode(std::string_view text) {
    const std::optional<Json> tree = rules::detail::decodeByTree(text);
    const std::string treeShown = shown(tree);
    const std::string copied = shown(rules::decode(text));
    if (copied != treeShown) {
        disagree("decode of a copy", copied, treeShown);
    }
    const std::string inPlace = shown(rules::decode(roomy(text)));
    if (inPlace != treeShown) {
        disagree("decode in place", inPlace, treeShown);
    }
    // nlohmann's own reader, where it is the judge: it takes a NUL byte for the end of the
    // text, knows no depth limit, and its map makes many keys slow.
    if (text.size() > 100000 || std::memchr(text.data(), '\0', text.size()) != nullptr) {
        return;
    }
    // With exceptions off, a refusal comes back as a discarded value that can be compared like any
    // other result.
    const Json reference = Json::parse(text.begin(), text.end(), nullptr, false);
    if (reference.is_discarded()) {
        if (tree) {
            disagree("the tree parser read what nlohmann refuses", treeShown, "no JSON");
        }
    } else if (!tree) {
        // Refusing is right only beyond kMaxDepth. The depth is measured first because exactly
        // recurses and could exhaust the stack on a deeper tree.
        if (depthOf(reference) <= rules::kMaxDepth) {
            disagree("the tree parser refused what nlohmann reads", "no JSON", exactly(reference));
        }
    } else if (exactly(reference) != treeShown) {
        disagree("the tree parser read otherwise than nlohmann", treeShown, exactly(reference));
    }
}

void checkStockRows(std::string_view text) {
    checkRows<StockListModel>(text);
}

void checkBillRows(std::string_view text) {
    checkRows<BillInvoiceListModel>(text);
}

void checkProductRows(std::string_view text) {
    checkRows<ProductListModel>(text);
}

}  // namespace fuzzchecks
