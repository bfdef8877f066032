#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whole server replies kept between runs (the module catalogue, this device's rights),
// one file a reply in a cache folder beside the preferences. They are large and change
// rarely, so a preference write never has to carry them. A reply is written atomically,
// owner-only, and only when its text changed; reads answer from memory after the first.
class ReplyCache {
public:
    // Points the cache at folder and forgets what it had read. The preference store
    // opens it beside its own file.
    static void open(const QString &folder);
    static QString folder();
    static QString defaultFolder();
    static QString filePath(const QString &name);

    static std::optional<QByteArray> get(const QString &name);
    static bool contains(const QString &name);
    // False when the file could not be written; later reads still see the text, and the
    // next put of the same text tries the write again.
    static bool put(const QString &name, const QByteArray &text);
    static void remove(const QString &name);
    static void clear();  // every reply, in memory and on disk
};
