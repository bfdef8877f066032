#include "RowStream.h"

#include "TreeBuilder.h"

namespace rules {

struct RowStream::Parsed {
    simdjson::dom::parser parser;
    simdjson::padded_string copy;
    simdjson::dom::element root;
    simdjson::dom::array rows;
    simdjson::dom::array::iterator next;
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

}  // namespace

RowStream::RowStream(std::string_view text, bool padded, std::span<const std::string_view> path)
    : m_text(text) {
    if (!detail::nestsWithinLimit(text)) {
        return;
    }
    m_parsed = std::make_unique<Parsed>();
    if (detail::parseDom(m_parsed->parser, text, padded, m_parsed->copy, m_parsed->root) !=
        simdjson::SUCCESS) {
        // What simdjson refuses (numbers beyond 64 bits, a byte order mark) nlohmann may read.
        m_parsed.reset();
        if (auto whole = detail::decodeByNlohmann(text)) {
            m_tree = std::move(*whole);
            m_shape = Shape::Whole;
        }
        return;
    }
    detail::TreeBuilder builder;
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

std::size_t RowStream::rowCount() const {
    return m_shape == Shape::Rows ? m_parsed->rows.size() : 0;
}

bool RowStream::nextRow(Json &row) {
    detail::TreeBuilder builder;
    row = builder.build(*m_parsed->next);
    ++m_parsed->next;
    return !builder.ambiguous;
}

std::optional<Json> RowStream::wholeTree() {
    if (m_parsed) {
        detail::TreeBuilder builder;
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
