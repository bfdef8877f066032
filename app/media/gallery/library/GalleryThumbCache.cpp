/*
 * Pairs a hash for lookup with a list for order of use; each entry holds its key's place in the
 * list, so a key is moved without a search.
 */
#include "media/gallery/library/GalleryThumbCache.h"

GalleryThumbCache &GalleryThumbCache::instance() {
    static GalleryThumbCache cache;
    return cache;
}

std::optional<QByteArray> GalleryThumbCache::get(const QString &key) {
    const auto it = _cache.find(key);
    if (it == _cache.end()) {
        return std::nullopt;
    }
    // Splicing moves the node itself, so the stored iterator stays valid.
    _lru.splice(_lru.end(), _lru, it->place);
    return it->bytes;
}

void GalleryThumbCache::put(const QString &key, const QByteArray &bytes) {
    const auto it = _cache.find(key);
    if (it != _cache.end()) {
        it->bytes = bytes;
        _lru.splice(_lru.end(), _lru, it->place);
        return;
    }
    if (_cache.size() >= capacity && !_lru.empty()) {
        // The hash entry goes first, as its key is read from the node that pop_front destroys.
        _cache.remove(_lru.front());
        _lru.pop_front();
    }
    _lru.push_back(key);
    _cache.insert(key, {bytes, std::prev(_lru.end())});
}
