#include "core/preferences/PrefStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include "models/rules/JsonInstances.h"

Q_LOGGING_CATEGORY(lcPrefs, "tandiro.prefs")

namespace {

using Json = nlohmann::ordered_json;

struct Store {
    QString path;
    Json values = Json::object();
    bool open = false;
};

Store &store() {
    static Store instance;
    return instance;
}

// Opens lazily at the default place, so a read before init still works.
Store &opened() {
    Store &s = store();
    if (!s.open) {
        PrefStore::init();
    }
    return s;
}

std::string keyOf(const QString &key) {
    return key.toStdString();
}

}  // namespace

QString PrefStore::defaultFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("preferences.json"));
}

bool PrefStore::init(const QString &path) {
    Store &s = store();
    s.path = path.isEmpty() ? defaultFilePath() : path;
    s.values = Json::object();
    s.open = true;

    QFile file(s.path);
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPrefs) << "cannot read the preferences file" << s.path;
        return false;
    }
    const QByteArray bytes = file.readAll();
    Json parsed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!parsed.is_object()) {
        qCWarning(lcPrefs) << "the preferences file is damaged; starting empty";
        return false;
    }
    s.values = std::move(parsed);
    return true;
}

bool PrefStore::isOpen() {
    return store().open;
}

QString PrefStore::filePath() {
    return opened().path;
}

std::optional<QString> PrefStore::getString(const QString &key) {
    const Json &v = opened().values;
    const auto it = v.find(keyOf(key));
    if (it == v.end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

std::optional<bool> PrefStore::getBool(const QString &key) {
    const Json &v = opened().values;
    const auto it = v.find(keyOf(key));
    if (it == v.end() || !it->is_boolean()) {
        return std::nullopt;
    }
    return it->get<bool>();
}

std::optional<qint64> PrefStore::getInt(const QString &key) {
    const Json &v = opened().values;
    const auto it = v.find(keyOf(key));
    if (it == v.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    return it->get<qint64>();
}

std::optional<QStringList> PrefStore::getStringList(const QString &key) {
    const Json &v = opened().values;
    const auto it = v.find(keyOf(key));
    if (it == v.end() || !it->is_array()) {
        return std::nullopt;
    }
    QStringList list;
    for (const Json &item : *it) {
        if (item.is_string()) {
            list.append(QString::fromStdString(item.get<std::string>()));
        }
    }
    return list;
}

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

void PrefStore::put(const QString &key, Json value) {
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
    Json list = Json::array();
    for (const QString &item : value) {
        list.push_back(item.toStdString());
    }
    put(key, std::move(list));
}

void PrefStore::remove(const QString &key) {
    Store &s = opened();
    if (s.values.erase(keyOf(key)) > 0) {
        save();
    }
}

void PrefStore::clear() {
    opened().values = Json::object();
    save();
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
    const std::string text = s.values.dump(1, '\t', false, Json::error_handler_t::replace);
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit()) {
        qCWarning(lcPrefs) << "cannot save the preferences file" << s.path;
        return false;
    }
    return true;
}
