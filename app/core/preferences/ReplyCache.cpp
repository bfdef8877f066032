/*
 * Keeps large server replies as one JSON-named file each, with an in-memory copy of the names used
 * so far. A get() or put() first checks the name, then load() brings the entry in from disk once,
 * and later calls work on that entry. put() writes through write() only when the text differs or
 * an earlier write failed. The folder comes from open(); if nobody called it, opened() falls back
 * to the default one. The single Cache lives in the application container and shares its logging
 * category with the preference store.
 */
#include "core/preferences/ReplyCache.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include "core/container/ProviderContainer.h"

Q_DECLARE_LOGGING_CATEGORY(lcPrefs)

namespace {

// An entry without text records that there is nothing to read, so an absent file is not looked for
// again.
struct Entry {
    std::optional<QByteArray> text;
    bool unsaved = false;  // the last write failed; the file still holds older text
};

struct Cache {
    QString folder;
    bool open = false;
    QHash<QString, Entry> entries;  // only names read or written since open
};

const Provider<Cache> replyCache{"replyCache"};

Cache &cache() {
    return *appContainer().read(replyCache);
}

Cache &opened() {
    Cache &c = cache();
    if (!c.open) {
        ReplyCache::open(ReplyCache::defaultFolder());
    }
    return c;
}

// Names become file names: letters, digits, '_' and '-' only, so none leaves the folder.
bool validName(const QString &name) {
    if (name.isEmpty()) {
        return false;
    }
    for (const QChar c : name) {
        // isLetterOrNumber() also accepts letters outside ASCII, hence the bound: an e with an
        // acute accent, 0xE9, is a letter but is refused. A name such as "../x" fails at its first
        // dot.
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('_') &&
            c != QLatin1Char('-')) {
            return false;
        }
    }
    return true;
}

QString fileOf(const Cache &c, const QString &name) {
    return QDir(c.folder).filePath(name + QStringLiteral(".json"));
}

// Answers a reference into the hash, valid only until entries are added or removed. put() may hold
// it across write(), because write() does not touch the hash.
Entry &load(Cache &c, const QString &name) {
    const auto found = c.entries.find(name);
    if (found != c.entries.end()) {
        return *found;
    }
    Entry entry;
    QFile file(fileOf(c, name));
    if (file.exists()) {
        if (file.open(QIODevice::ReadOnly)) {
            // When the file exists but cannot be opened, the entry stays without text and is
            // remembered that way until the cache is opened again or the name is put.
            entry.text = file.readAll();
        } else {
            qCWarning(lcPrefs) << "cannot read the cached reply" << file.fileName();
        }
    }
    return *c.entries.insert(name, std::move(entry));
}

bool privateFolder(const QString &path) {
    if (!QDir().mkpath(path)) {
        return false;
    }
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Set on every write, so a folder that already existed with wider rights is narrowed as well.
    QFile::setPermissions(path, owner);
    // The app's data folder above holds the preferences too.
    QFile::setPermissions(QDir(path).absoluteFilePath(QStringLiteral("..")), owner);
    return true;
}

bool write(const Cache &c, const QString &name, const QByteArray &text) {
    if (!privateFolder(c.folder)) {
        qCWarning(lcPrefs) << "cannot create the reply cache folder" << c.folder;
        return false;
    }
    QSaveFile file(fileOf(c, name));
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPrefs) << "cannot write the cached reply" << file.fileName();
        return false;
    }
#ifndef Q_OS_WIN
    // Owner only before any byte is written: the rights say what this device may do.
    ::fchmod(file.handle(), S_IRUSR | S_IWUSR);
#endif
    file.write(text);
    // Reports a failed write() above too; the previous file is then left as it was.
    if (!file.commit()) {
        qCWarning(lcPrefs) << "cannot save the cached reply" << file.fileName();
        return false;
    }
    return true;
}

}  // namespace

// Touches no file; each reply is read when it is first asked for.
void ReplyCache::open(const QString &folder) {
    Cache &c = cache();
    c.folder = folder;
    c.entries.clear();
    c.open = true;
}

QString ReplyCache::folder() {
    return opened().folder;
}

QString ReplyCache::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("cache"));
}

QString ReplyCache::filePath(const QString &name) {
    return fileOf(opened(), name);
}

std::optional<QByteArray> ReplyCache::get(const QString &name) {
    if (!validName(name)) {
        return std::nullopt;
    }
    return load(opened(), name).text;
}

bool ReplyCache::contains(const QString &name) {
    return get(name).has_value();
}

bool ReplyCache::put(const QString &name, const QByteArray &text) {
    if (!validName(name)) {
        qCWarning(lcPrefs) << "refused a reply cache name" << name;
        return false;
    }
    Cache &c = opened();
    Entry &entry = load(c, name);
    // An absent text differs from an empty one, so storing empty text for a new name still creates
    // its file.
    if (entry.text == text && !entry.unsaved) {
        return true;
    }
    // Memory takes the text before the disk does, so readers see it even when the write fails.
    entry.text = text;
    entry.unsaved = !write(c, name, text);
    return !entry.unsaved;
}

void ReplyCache::remove(const QString &name) {
    if (!validName(name)) {
        return;
    }
    Cache &c = opened();
    // An empty entry is put in rather than erased, so the next get() answers absent from memory
    // without looking at the disk.
    c.entries.insert(name, Entry{});
    QFile file(fileOf(c, name));
    if (file.exists() && !file.remove()) {
        qCWarning(lcPrefs) << "cannot remove the cached reply" << file.fileName();
    }
}

void ReplyCache::clear() {
    Cache &c = opened();
    c.entries.clear();
    QDir dir(c.folder);
    // Only the cache's own kind of file is listed; anything else in the folder stays.
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files);
    for (const QString &file : files) {
        if (!dir.remove(file)) {
            qCWarning(lcPrefs) << "cannot remove the cached reply" << dir.filePath(file);
        }
    }
}
