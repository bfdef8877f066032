#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace itemlist {

// The case-folded search texts of a list's rows, kept end to end in one buffer so that a
// keystroke is one scan of the buffer rather than one search per row. A row's text is made
// again only when its key (what tells its searched fields apart) changes. A key is held
// as one mixed word, so that a keystroke's walk reads 8 bytes a row of it, not 64.
class FoldedTextIndex {
public:
    using Key = std::array<quint64, 8>;

    // Brings the index to count rows. keyOf(i) gives row i's key; textOf(i) its text, asked
    // for only when the key differs from the one the index holds for that place.
    template <class KeyOf, class TextOf>
    void update(qsizetype count, KeyOf &&keyOf, TextOf &&textOf);

    // Whether needle can be looked for in the index: not empty, folded by the caller, and
    // free of what the stored form cannot tell apart (line breaks, which part the fields,
    // and surrogates, '?' or U+FFFD, which an unpaired surrogate may turn into).
    static bool searchable(QStringView foldedNeedle);

    // Calls hit(i), in order, once for every row whose text contains a searchable needle.
    template <class Hit>
    void forEachMatch(QStringView foldedNeedle, Hit &&hit) const;

private:
    static quint64 digest(const Key &key) {
        quint64 mixed = 0x9e3779b97f4a7c15ULL;
        for (const quint64 part : key) {
            mixed = (mixed ^ part) * 0xff51afd7ed558ccdULL;
            mixed ^= mixed >> 32;
        }
        return mixed;
    }
    void rebuild(qsizetype count, const std::vector<quint64> &keys, const std::vector<bool> &fresh,
                 const std::vector<QByteArray> &texts);
    // The next place at or after from where needle starts, or -1.
    qsizetype find(const QByteArray &needle, qsizetype from) const;
    qsizetype rowAt(qsizetype offset, qsizetype from) const;

    std::vector<quint64> m_keys;    // digests
    std::vector<qsizetype> m_ends;  // past the line break that closes row i's text
    QByteArray m_text;              // UTF-8
};

template <class KeyOf, class TextOf>
void FoldedTextIndex::update(qsizetype count, KeyOf &&keyOf, TextOf &&textOf) {
    const qsizetype held = qsizetype(m_keys.size());
    std::vector<quint64> keys;
    std::vector<bool> fresh;
    std::vector<QByteArray> texts;
    bool changed = count != held;
    for (qsizetype i = 0; i < count; ++i) {
        const quint64 key = digest(keyOf(i));
        if (i < held && key == m_keys[size_t(i)]) {
            continue;
        }
        changed = true;
        if (keys.empty()) {
            keys = m_keys;
            keys.resize(size_t(count));
            fresh.assign(size_t(count), false);
            texts.resize(size_t(count));
        }
        keys[size_t(i)] = key;
        fresh[size_t(i)] = true;
        texts[size_t(i)] = QString(textOf(i)).toCaseFolded().toUtf8();
    }
    if (!changed) {
        return;
    }
    if (keys.empty()) {  // only rows dropped from the end
        keys.assign(m_keys.begin(), m_keys.begin() + count);
        fresh.assign(size_t(count), false);
        texts.resize(size_t(count));
    }
    rebuild(count, keys, fresh, texts);
}

template <class Hit>
void FoldedTextIndex::forEachMatch(QStringView foldedNeedle, Hit &&hit) const {
    const QByteArray needle = foldedNeedle.toUtf8();
    qsizetype row = 0;
    qsizetype from = 0;
    const qsizetype rows = qsizetype(m_ends.size());
    while (row < rows) {
        const qsizetype at = find(needle, from);
        if (at < 0) {
            return;
        }
        row = rowAt(at, row);
        hit(row);
        from = m_ends[size_t(row)];
        ++row;
    }
}

}  // namespace itemlist
