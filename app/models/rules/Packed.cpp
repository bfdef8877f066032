/*
 * Moves decimals in and out of a raw byte layout, and turns UTF-8 texts into shared,
 * reference-counted strings. A text in a reply goes from a rule's read to TextRef::pooled, then
 * through a small table of recent texts and a larger map, and a new box is made only when both
 * miss. Both tables belong to one thread and need no lock, while the boxes they point to may
 * outlive them in the rows.
 */
#include "Packed.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include "Rules.h"
#include "ShortHash.h"

namespace rules {

// Eight value bytes plus one or two bytes of state, with no padding. PackedDecimal::sameAs
// compares whole objects with memcmp, so a padding byte would make equal values differ.
static_assert(sizeof(PackedWhole) == 9 && alignof(PackedWhole) == 1);
static_assert(sizeof(PackedDecimal) == 10 && alignof(PackedDecimal) == 1);
static_assert(sizeof(TextRef) == sizeof(void *));

// Every member is written in both branches, the unused scale as 0, because sameAs compares the raw
// bytes. The form sits above the two flag bits: form 1 gives flags 5 when exact and 7 when
// approximate.
void PackedDecimal::set(const Decimal &value) {
    if (value.isApproximate()) {
        const double held = value.toDouble();
        std::memcpy(m_bytes, &held, sizeof held);
        m_scale = 0;
        m_flags = quint8(kHas | kApproximate | (quint8(value.form()) << kFormShift));
        return;
    }
    const qint64 units = value.units();
    std::memcpy(m_bytes, &units, sizeof units);
    m_scale = qint8(value.scale());
    m_flags = quint8(kHas | (quint8(value.form()) << kFormShift));
}

// Does not look at kHas: an empty field decodes its zeroed bytes as 0 units, scale 0, form 0, so
// callers test has_value first.
Decimal PackedDecimal::operator*() const {
    const auto form = Decimal::Form(m_flags >> kFormShift);
    if (m_flags & kApproximate) {
        double held;
        std::memcpy(&held, m_bytes, sizeof held);
        // Every approximate value is the one fromDouble makes of its double.
        return Decimal::fromDouble(held).value_or(Decimal()).withForm(form);
    }
    qint64 units;
    std::memcpy(&units, m_bytes, sizeof units);
    return Decimal::fromUnits(units, m_scale, form);
}

// One lasting object, so that operator* can return a reference even when there is no box.
const QString &TextRef::none() {
    static const QString empty;
    return empty;
}

TextRef::TextRef(const QString &text) : m_box(new Box{{1}, text}) {}

TextRef::TextRef(const std::optional<QString> &text) {
    if (text) {
        m_box = new Box{{1}, *text};
    }
}

// One copy of each text this thread has read, as TextPool keeps its texts. A full pool
// first lets go of the texts no row holds any more.
class TextRefPool {
public:
    static constexpr std::size_t kMaxShared = 256;
    static constexpr std::size_t kMaxEntries = 4096;

    static TextRef text(std::string_view utf8) {
        if (utf8.size() > kMaxShared) {
            return made(utf8);
        }
        Recent &recent = threadRecent()[recentPlace(utf8)];
        if (recent.size == utf8.size() &&
            std::memcmp(recent.bytes.data(), utf8.data(), utf8.size()) == 0) {
            return recent.text;
        }
        TextRef text = pooled(utf8);
        // Texts of 49 to 256 bytes don't fit the slot's array, so they leave it as it was and are
        // found through the pool.
        if (utf8.size() <= kMaxRecent) {
            recent.size = utf8.size();
            std::memcpy(recent.bytes.data(), utf8.data(), utf8.size());
            recent.text = text;
        }
        return text;
    }

    // Both tables hold references, so emptying one alone would leave old copies to be handed out.
    // Texts held by rows stay alive through their own count.
    static void clear() {
        threadPool().clear();
        threadRecent().fill(Recent());
    }

private:
    static TextRef pooled(std::string_view utf8) {
        Map &pool = threadPool();
        if (const auto found = pool.find(utf8); found != pool.end()) {
            return found->second;
        }
        if (pool.size() >= kMaxEntries) {
            // A count of 1 means that the pool is the sole holder; a text still in a recent slot
            // counts at least 2 and stays.
            std::erase_if(pool, [](const auto &entry) {
                return entry.second.m_box->refs.load(std::memory_order_acquire) == 1;
            });
            // With 2048 or more left of 4096, sweeping again soon would free little, so the pool
            // starts afresh. Rows keep their boxes, but a text read again gets a second box with
            // another identity.
            if (pool.size() >= kMaxEntries / 2) {
                pool.clear();
            }
        }
        return pool.emplace(std::string(utf8), made(utf8)).first->second;
    }

    // The texts met last, by a cheap hash of their bytes, as TextPool keeps them: a row's
    // repeated texts mostly find theirs here without the pool's own hash and search.
    static constexpr std::size_t kMaxRecent = 48;
    static constexpr std::size_t kRecent = 256;
    struct Recent {
        std::size_t size = kMaxRecent + 1;  // none
        std::array<char, kMaxRecent> bytes{};
        TextRef text;
    };
    static std::array<Recent, kRecent> &threadRecent() {
        thread_local std::array<Recent, kRecent> recent;
        return recent;
    }
    static std::size_t recentPlace(std::string_view utf8) {
        // The mask works as a remainder because kRecent is a power of two: hash 1000 lands in
        // place 232. Texts that share a place replace each other.
        return std::size_t(detail::shortHash(utf8)) & (kRecent - 1);
    }

    // Together with std::equal_to<>, this lets find take a string_view without building a
    // std::string first.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    using Map = std::unordered_map<std::string, TextRef, Hash, std::equal_to<>>;

    static Map &threadPool() {
        thread_local Map pool;
        return pool;
    }
    static TextRef made(std::string_view utf8) {
        return TextRef(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    }
};

TextRef TextRef::pooled(std::string_view utf8) {
    return TextRefPool::text(utf8);
}

void TextRef::clearPool() {
    TextRefPool::clear();
}

bool PooledText::read(const Json &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        out = TextRef::pooled(value.get_ref<const std::string &>());
        return true;
    }
    // Anything but a string is left to Text to accept or refuse. On failure out keeps its old
    // value.
    Text::Value text;
    if (!Text::read(value, text, error)) {
        return false;
    }
    out = text;
    return true;
}

bool PooledText::read(const Node &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        out = TextRef::pooled(value.text());
        return true;
    }
    return read(value.toJson(), out, error);
}

Json PooledText::write(const Value &value) {
    return value ? toJson(*value) : Json();
}

bool PooledTextForm::read(const Json &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        out = TextRef::pooled(value.get_ref<const std::string &>());
        return true;
    }
    TextForm::Value text;
    if (!TextForm::read(value, text, error)) {
        return false;
    }
    // A text made from another kind of value gets a box of its own, outside the pool.
    out = text;
    return true;
}

bool PooledTextForm::read(const Node &value, Value &out, ReadError &error) {
    if (value.is_string()) {
        out = TextRef::pooled(value.text());
        return true;
    }
    TextForm::Value text;
    if (!TextForm::read(value, text, error)) {
        return false;
    }
    out = text;
    return true;
}

Json PooledTextForm::write(const Value &value) {
    return TextForm::write(value.toOptional());
}

}  // namespace rules
