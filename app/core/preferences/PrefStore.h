#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// The key-value preference store: text, boolean, integer and list-of-texts values,
// kept in memory and written through to one JSON file in the per-user app data
// folder. Every write replaces the file atomically, so a process killed mid-write
// leaves the previous file whole. The file is readable by its owner only. Whole server
// replies go to the ReplyCache beside it, which opens and clears with the store.
class PrefStore {
public:
    // Opens the store at its default place, or at path when given (tests).
    // Returns false when the file exists but cannot be read; the store then starts empty
    // and the file is renamed to <file>.damaged-<UTC time>, owner-only, with one warning.
    static bool init(const QString &path = {});
    static bool isOpen();
    static QString filePath();
    static QString defaultFilePath();

    static std::optional<QString> getString(const QString &key);
    static std::optional<bool> getBool(const QString &key);
    static std::optional<qint64> getInt(const QString &key);
    static std::optional<QStringList> getStringList(const QString &key);
    static bool contains(const QString &key);
    static QStringList keys();

    static void setString(const QString &key, const QString &value);
    static void setBool(const QString &key, bool value);
    static void setInt(const QString &key, qint64 value);
    static void setStringList(const QString &key, const QStringList &value);
    static void remove(const QString &key);
    static void clear();  // the cached replies too

private:
    static void put(const QString &key, nlohmann::ordered_json value);
    static bool save();
};
