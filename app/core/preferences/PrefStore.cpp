/*
 * Keeps the preferences as one JSON object in memory and rewrites the whole file after a change.
 * Getters only look into that object; the setters build a JSON value and hand it to put(), which
 * stores it and calls save(). All of them share one Store held in the application container. The
 * first access through opened() runs init() at the default place, so a caller that wants another
 * path has to call init() before it touches anything else. Opening the store also points the
 * ReplyCache at a folder beside the file.
 */
#include "core/preferences/PrefStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include "core/container/ProviderContainer.h"
#include "core/preferences/ReplyCache.h"
#include "engine/LogCategory.h"
#include "models/rules/JsonInstances.h"

TANDIRO_LOGGING_CATEGORY(lcPrefs, "tandiro.prefs")

namespace {

using PrefJson = nlohmann::ordered_json;

struct Store {
    QString path;
    PrefJson values = PrefJson::object();
    bool open = false;
};

const Provider<Store> prefStore{"prefStore"};

Store &store() {
    return *appContainer().read(prefStore);
}

// Opens lazily at the default place, so a read before init still works.
Store &opened() {
    Store &s = store();
    // init() fills the same Store that s refers to, so the reference is up to date after the call.
    if (!s.open) {
        PrefStore::init();
    }
    return s;
}

std::string keyOf(const QString &key) {
    return key.toStdString();
}

// A file that cannot be taken up is moved aside rather than replaced by the next write,
// so what it held can still be looked at. Answers the new name, or empty when it stayed.
QString setAside(const QString &path) {
    const QString stem =
        path + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    // The stamp counts whole seconds, so two files set aside within one second would share a name.
    // The second then gets "-2" at its end, the third "-3".
    for (int n = 2; QFile::exists(target); ++n) {
        target = stem + QLatin1Char('-') + QString::number(n);
    }
    if (!QFile::rename(path, target)) {
        return {};
    }
    // A rename keeps the old access rights, and the file may hold the sign-in token, so the copy
    // is narrowed to its owner.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}

}  // namespace

QString PrefStore::defaultFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("preferences.json"));
}

// Drops what is in memory and loads again, so a repeated call switches to another file or re-reads
// the same one. A missing file is the normal first start and counts as success.
bool PrefStore::init(const QString &path) {
    Store &s = store();
    s.path = path.isEmpty() ? defaultFilePath() : path;
    s.values = PrefJson::object();
    // Set before the file is looked at: whatever happens below, the store counts as open and later
    // reads do not come back here.
    s.open = true;
    ReplyCache::open(QFileInfo(s.path).dir().filePath(QStringLiteral("cache")));

    QFile file(s.path);
    if (!file.exists()) {
        return true;
    }
    // Starts as JSON null, so a file that cannot be opened fails the is_object() test below just
    // as broken text or a top-level list does.
    PrefJson parsed;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // The last argument turns exceptions off; broken text gives a discarded value instead.
        parsed = PrefJson::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        file.close();
    }
    if (parsed.is_object()) {
        s.values = std::move(parsed);
        return true;
    }
    // Once moved aside, a second open in the same start-up finds no file and stays quiet.
    const QString kept = setAside(s.path);
    if (kept.isEmpty()) {
        qCWarning(lcPrefs) << "the preferences file" << s.path
                           << "cannot be read nor moved aside; starting empty";
    } else {
        qCWarning(lcPrefs) << "the preferences file cannot be read; starting empty, it is kept as"
                           << kept;
    }
    return false;
}

bool PrefStore::isOpen() {
    return store().open;
}

QString PrefStore::filePath() {
    return opened().path;
}

// A value of another type counts as absent: the number 5 under this key answers nullopt, not "5".
std::optional<QString> PrefStore::getString(const QString &key) {
    const PrefJson &v = opened().values;
    const auto it = v.find(keyOf(key));
    if (it == v.end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

std::optional<bool> PrefStore::getBool(const QString &key) {
    const PrefJson &v = opened().values;
    const auto it = v.find(keyOf(key));
    if (it == v.end() || !it->is_boolean()) {
        return std::nullopt;
    }
    return it->get<bool>();
}

std::optional<qint64> PrefStore::getInt(const QString &key) {
    const PrefJson &v = opened().values;
    const auto it = v.find(keyOf(key));
    // A number written with a fraction, such as 3.0, is held as floating point and so counts as
    // absent here.
    if (it == v.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    return it->get<qint64>();
}

std::optional<QStringList> PrefStore::getStringList(const QString &key) {
    const PrefJson &v = opened().values;
    const auto it = v.find(keyOf(key));
    if (it == v.end() || !it->is_array()) {
        return std::nullopt;
    }
    QStringList list;
    for (const PrefJson &item : *it) {
        // Items that are not text are skipped without failing the list: ["a", 1, "b"] answers "a"
        // and "b".
        if (item.is_string()) {
            list.append(QString::fromStdString(item.get<std::string>()));
        }
    }
    return list;
}

// Looks at the key alone, so it can answer true where every typed getter answers nullopt.
bool PrefStore::contains(const QString &key) {
    return opened().values.contains(keyOf(key));
}

QStringList PrefStore::keys() {
    QStringList list;
    for (const auto &item : opened().values.items()) {
        list.append(QString::fromStdString(item.key()));
    }
    return list;
}

// A new key is appended and a known one keeps its place, as the JSON object is ordered. Memory
// keeps the new value even when save() fails, and the next successful save writes it too.
void PrefStore::put(const QString &key, PrefJson value) {
    opened().values[keyOf(key)] = std::move(value);
    save();
}

void PrefStore::setString(const QString &key, const QString &value) {
    put(key, value.toStdString());
}

void PrefStore::setBool(const QString &key, bool value) {
    put(key, value);
}

void PrefStore::setInt(const QString &key, qint64 value) {
    put(key, value);
}

void PrefStore::setStringList(const QString &key, const QStringList &value) {
    PrefJson list = PrefJson::array();
    for (const QString &item : value) {
        list.push_back(item.toStdString());
    }
    put(key, std::move(list));
}

void PrefStore::remove(const QString &key) {
    Store &s = opened();
    // erase() answers how many keys went, so removing an absent key costs no file write.
    if (s.values.erase(keyOf(key)) > 0) {
        save();
    }
}

void PrefStore::clear() {
    // The file stays and is rewritten as an empty object.
    opened().values = PrefJson::object();
    save();
    ReplyCache::clear();
}

bool PrefStore::save() {
    const Store &s = store();
    const QFileInfo info(s.path);
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(lcPrefs) << "cannot create the preferences folder" << info.absolutePath();
        return false;
    }
    QFile::setPermissions(info.absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(s.path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPrefs) << "cannot write the preferences file" << s.path;
        return false;
    }
#ifndef Q_OS_WIN
    // Owner only before any byte is written: the store holds the sign-in token.
    ::fchmod(file.handle(), S_IRUSR | S_IWUSR);
#endif
    // Text that is not valid UTF-8 gets replacement characters; the default handler would throw
    // here.
    const std::string text = s.values.dump(1, '\t', false, PrefJson::error_handler_t::replace);
    file.write(text.data(), static_cast<qint64>(text.size()));
    // commit() also fails when an earlier write did, so the result of write() needs no check of
    // its own. On failure the previous file stays in place.
    if (!file.commit()) {
        qCWarning(lcPrefs) << "cannot save the preferences file" << s.path;
        return false;
    }
    return true;
}
