#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>
#include <optional>

// Thumbnail bytes for the whole process, keyed "<item id>@<edge>", trimmed to the 600 most
// recently used.
class GalleryThumbCache final {
public:
    static constexpr int capacity = 600;

    static GalleryThumbCache &instance();
    static QString keyOf(const QString &id, int edge) {
        return id + QLatin1Char('@') + QString::number(edge);
    }

    // A hit becomes the most recently used.
    std::optional<QByteArray> get(const QString &key);
    void put(const QString &key, const QByteArray &bytes);
    bool contains(const QString &key) const { return _cache.contains(key); }
    int size() const { return int(_cache.size()); }

private:
    struct Entry {
        QByteArray bytes;
        std::list<QString>::iterator place;
    };
    QHash<QString, Entry> _cache;
    std::list<QString> _lru;  // least recently used first
};
