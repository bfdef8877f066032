/*
 * Keeps row texts end to end in one UTF-8 buffer, each closed by a line break, and finds needles
 * in it by byte offset. The update template marks the changed rows and calls rebuild, which
 * replaces m_keys, m_ends and m_text together so that they describe the same rows. For a search,
 * forEachMatch takes an offset from find, turns it into a row with rowAt and goes on from that
 * row's end. A searchable needle holds no line break, so a match cannot run from one row into the
 * next.
 */
#include "catalogue/itemlist/rules/FoldedTextIndex.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace itemlist {

bool FoldedTextIndex::searchable(QStringView foldedNeedle) {
    if (foldedNeedle.isEmpty()) {
        return false;
    }
    return std::none_of(foldedNeedle.begin(), foldedNeedle.end(), [](QChar c) {
        return c == u'\n' || c == u'?' || c == QChar::ReplacementCharacter || c.isSurrogate();
    });
}

void FoldedTextIndex::rebuild(qsizetype count, const std::vector<quint64> &keys,
                              const std::vector<bool> &fresh,
                              const std::vector<QByteArray> &texts) {
    QByteArray text;
    text.reserve(m_text.size() + 64);
    std::vector<qsizetype> ends(static_cast<size_t>(count));
    const qsizetype held = qsizetype(m_ends.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (fresh[size_t(i)]) {
            text.append(texts[size_t(i)]);
            text.append('\n');
        } else if (i < held) {
            // Ends are exclusive, so a kept row starts where the one before it ended: with ends 5
            // and 9, row 1 is the 4 bytes from 5, its line break included.
            const qsizetype start = i == 0 ? 0 : m_ends[size_t(i - 1)];
            text.append(QByteArrayView(m_text).sliced(start, m_ends[size_t(i)] - start));
        }
        ends[size_t(i)] = text.size();
    }
    m_keys = keys;
    m_ends = std::move(ends);
    m_text = std::move(text);
}

namespace {

#if defined(__SSE2__)
// Candidates found sixteen places at a time by the needle's first and last bytes, each
// then compared whole: a scan at memory speed for the short needles a search box gets.
const char *findBytes(const char *from, const char *end, const char *needle, size_t length) {
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[length - 1]);
    const char *p = from;
    // The tail load reads 16 bytes from p + length - 1, so the loop runs only while both loads lie
    // inside the buffer.
    for (; p + length - 1 + 16 <= end; p += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + length - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(p + bit + 1, needle + 1, length - 2) == 0) {
                return p + bit;
            }
            // Drops the lowest set bit, so candidates are tried from left to right and the
            // earliest match is the one returned.
            mask &= mask - 1;
        }
    }
    // The starts not yet tried begin at p: those too near the end for a full load.
    const void *rest = ::memmem(p, size_t(end - p), needle, length);
    return static_cast<const char *>(rest);
}
#else
const char *findBytes(const char *from, const char *end, const char *needle, size_t length) {
    return static_cast<const char *>(::memmem(from, size_t(end - from), needle, length));
}
#endif

}  // namespace

qsizetype FoldedTextIndex::find(const QByteArray &needle, qsizetype from) const {
    const char *base = m_text.constData();
    const char *end = base + m_text.size();
    // A single byte goes to memchr, since length - 2 in the vector findBytes would wrap around for
    // it.
    const char *at = needle.size() == 1
                         ? static_cast<const char *>(
                               std::memchr(base + from, needle.front(), size_t(end - base - from)))
                         : findBytes(base + from, end, needle.constData(), size_t(needle.size()));
    return at ? at - base : -1;
}

// The row whose text holds offset, looked for from row on: a few steps ahead first, since
// hits are often close together, then halving what is left.
qsizetype FoldedTextIndex::rowAt(qsizetype offset, qsizetype from) const {
    const qsizetype rows = qsizetype(m_ends.size());
    for (int step = 0; step < 8 && from < rows; ++step, ++from) {
        // An offset equal to a row's end belongs to the next row, hence the strict comparison.
        if (m_ends[size_t(from)] > offset) {
            return from;
        }
    }
    return std::upper_bound(m_ends.begin() + from, m_ends.end(), offset) - m_ends.begin();
}

}  // namespace itemlist
