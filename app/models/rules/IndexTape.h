#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Node.h"
#include "SlotList.h"

namespace rules::detail {

// Lays rows out as nodes straight from the structural index of a text (where each token
// starts), without the on-demand reader's walk: a window of a long reply holds thousands of
// rows, and the walk's calls and checks per value cost more than the values. Every value is
// read and checked as the on-demand reader checks it; where this reader is in doubt (a
// number beyond 18 digits, an escape it does not take, nesting past kMaxDepth) it refuses,
// and the caller reads the reply the other way. Slots and texts stay valid until the next
// row is laid out or the text is indexed again.
class IndexTape {
public:
    IndexTape();
    ~IndexTape();
    IndexTape(const IndexTape &) = delete;
    IndexTape &operator=(const IndexTape &) = delete;

    // Indexes `length` bytes at `text`, which has the parser's padding behind it; false when
    // the index refuses them (a text left open, bytes that are no UTF-8).
    bool index(const char *text, std::size_t length);
    std::size_t tokens() const { return m_count; }
    // The first byte of a token (a bracket, a colon, a comma, a text's quote, a number's
    // first digit); none past the last.
    char charAt(std::size_t token) const { return token < m_count ? m_text[m_index[token]] : 0; }
    const char *at(std::size_t token) const { return m_text + m_index[token]; }

    // The containers around the rows.
    void setOuterNesting(int outer) { m_outer = outer; }
    // Only these members of an object row are laid out (the views must outlive the tape);
    // the others are read through and checked all the same, and dropped. Empty: every member.
    void keepOnly(std::span<const std::string_view> keys) { m_kept = keys; }
    // The token of the list at `path` (object keys from the top), found by the keys as the
    // text spells them and every value on the way stepped over by its brackets: nothing is
    // checked, so the caller reads the text around the list on its own. False when the
    // tokens lead to no list there.
    bool findList(std::span<const std::string_view> path, std::size_t &token) const;
    // The layouts remembered from texts before dropped: a tape kept for many replies holds
    // none past the one it reads.
    void forgetLayouts();
    // The value starting at token `token` laid out as the row; on success `token` is the
    // token after it. False on a fault, or on a value cut short by the text's end.
    bool lay(std::size_t &token);
    Node row() const { return Node(m_slots.data() + m_slots.size() - 1, m_slots.data()); }
    // Whether the row holds a -0.0 anywhere (see NodeTape).
    bool negativeZero() const { return m_negativeZero; }

private:
    struct Index;
    std::unique_ptr<Index> m_parser;
    const char *m_text = nullptr;
    const std::uint32_t *m_index = nullptr;
    std::size_t m_count = 0;
    bool m_escapes = false;  // a backslash anywhere in the text
    std::size_t m_next = 0;  // the token read next
    // Unescaped texts of the row: never longer than the indexed text.
    std::vector<char> m_strings;
    std::size_t m_stringsUsed = 0;
    SlotList m_open;
    SlotList m_slots;
    // The text of each member of the row that is a list or an object (memberText).
    std::vector<std::string_view> m_memberTexts;
    std::span<const std::string_view> m_kept;
    // Layouts of the members that are containers, by their text (remember).
    struct Laid {
        NodeSlot own;
        std::vector<NodeSlot> laidSlots;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept;
    };
    std::unordered_map<std::string, Laid, TextHash, std::equal_to<>> m_memo;
    struct Recent {
        std::uint64_t hash = 0;
        const std::string *text = nullptr;
        const Laid *laid = nullptr;
    };
    static constexpr std::size_t kRecent = 256;
    std::array<Recent, kRecent> m_recent{};
    std::size_t m_memoHits = 0;
    std::size_t m_memoMisses = 0;
    bool m_memoOff = false;
    static constexpr std::size_t kMostLaid = 1024;
    static constexpr std::size_t kMostRemembered = 4096;  // bytes of text
    static constexpr std::size_t kFewestRemembered = 6;   // tokens
    static constexpr std::size_t kMissesJudged = 256;
    int m_outer = 0;
    int m_nesting = 0;
    bool m_negativeZero = false;

    bool value(std::size_t at);
    bool object(std::size_t at);
    bool list(std::size_t at);
    bool member(std::size_t at, std::size_t member);
    bool kept(std::string_view key) const;
    bool skip();
    bool skipPlain();
    std::size_t closing(std::size_t token) const;
    const Laid *remember(std::string_view text, std::size_t at, std::size_t from);
    void forget();
    void laidBefore(const Laid &laid, std::size_t at, const char *begin);
    bool text(const char *&from, std::size_t &size);
    bool escapedText(const char *&from, std::size_t &size);
    bool scalar(NodeSlot &out);
    bool number(const char *from, const char *end, NodeSlot &out);
    bool unescape(const char *from, std::size_t size, std::string_view &out);
    // Where the token `token` ends: before the blanks ahead of the next one.
    const char *tokenEnd(std::size_t token) const;
    void close(std::size_t at, Node::Kind kind);
};

}  // namespace rules::detail
