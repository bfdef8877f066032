/*
 * Loads a language's JSON table and looks texts up in it. A table comes from the saved file, then
 * the packaged asset, then the downloader. At start-up the requested code is taken at once, and
 * the packaged English table fills in when nothing else answers in time; a later language change
 * replaces code and table together, and only once a table was found. Lookups read m_table as it
 * stands, so until a load finishes they answer from the previous table.
 */
#include "core/i18n/TranslationService.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

#include "core/base/AppPaths.h"
#include "core/preferences/PrefStore.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcTranslations, "tandiro.translations")

namespace {

using Table = TranslationService::Table;

// A file that does not open gives nothing silently, as a missing override is normal; one that is
// no JSON object is logged as well.
std::optional<Table> readTable(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // Exceptions are turned off, so broken JSON comes back as a discarded value, tested next.
    Table table = Table::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (table.is_discarded() || !table.is_object()) {
        qCWarning(lcTranslations) << "not a translation table:" << path;
        return std::nullopt;
    }
    return table;
}

QString assetPath(const QString &code) {
    return AppPaths::asset(QStringLiteral("i18n/") + code + QStringLiteral(".json"));
}

// The result points into the table and holds only until that table is replaced.
const Table *findText(const Table &table, const std::string &key) {
    if (!table.is_object()) {
        return nullptr;
    }
    // Whole key first: keys such as "Bill No." hold dots of their own.
    if (auto it = table.find(key); it != table.end() && it->is_string()) {
        return &*it;
    }
    const Table *node = &table;
    std::size_t from = 0;
    for (;;) {
        const std::size_t dot = key.find('.', from);
        // For "menu.title" the first dot is at 4, so the segment is "menu" and from becomes 5; the
        // next search finds no dot, takes "title" and ends the loop.
        const std::string segment =
            key.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
        // A text in the middle of the path has nothing below it, so the search ends.
        if (!node->is_object()) {
            return nullptr;
        }
        auto it = node->find(segment);
        if (it == node->end()) {
            return nullptr;
        }
        node = &*it;
        if (dot == std::string::npos) {
            break;
        }
        from = dot + 1;
    }
    // A path that stops at a nested table has no text to give.
    return node->is_string() ? node : nullptr;
}

}  // namespace

// The default downloader answers with an empty table, which the callers below treat as no table,
// so they fall back without waiting.
TranslationService::TranslationService()
    : m_downloader(
          [](const QString &, Completion<std::optional<Table>> done) { done(Table::object()); }) {}

const Provider<TranslationService> TranslationService::s_provider{
    "translationService", [] { return new TranslationService(); }};

TranslationService &TranslationService::instance() {
    return *appContainer().read(s_provider);
}

QString TranslationService::overrideDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/i18n");
}

void TranslationService::setDownloader(Downloader downloader) {
    m_downloader = std::move(downloader);
}

// An override that exists but cannot be read falls through to the packaged asset. Looking for it
// also creates the folder.
std::optional<Table> TranslationService::readSavedFile(const QString &code) const {
    const QString dir = overrideDirectory();
    if (QDir().mkpath(dir)) {
        const QString path = dir + QLatin1Char('/') + code + QStringLiteral(".json");
        if (QFile::exists(path)) {
            if (auto table = readTable(path)) {
                return table;
            }
        }
    }
    return readTable(assetPath(code));
}

std::optional<Table> TranslationService::loadBundled() {
    return readTable(assetPath(QStringLiteral("en")));
}

void TranslationService::initialize(const QString &code, QObject *context, Completion<> done) {
    Completion<> completion(context, std::move(done));
    // Set before any table is there: the late answer in download compares against it.
    m_code = code;
    if (auto table = readSavedFile(code)) {
        m_table = std::move(*table);
        syncInBackground(code);
        completion();
        return;
    }
    download(code, true, std::move(completion));
}

void TranslationService::changeLanguage(const QString &code, QObject *context, Completion<> done) {
    Completion<> completion(context, std::move(done));
    if (auto table = readSavedFile(code)) {
        // Code and table change together, so currentLanguage() names the language whose table was
        // just loaded.
        m_code = code;
        m_table = std::move(*table);
        completion();
        return;
    }
    // Without a table of its own the language is not taken: the current one stays, so
    // no screen shows raw keys. The caller reads currentLang() to learn which happened.
    m_downloader(code, Completion<std::optional<Table>>(
                           this, [this, code, completion](const std::optional<Table> &table) {
                               if (table && table->is_object() && !table->empty()) {
                                   m_code = code;
                                   m_table = *table;
                               } else {
                                   qCWarning(lcTranslations) << "no table for" << code;
                               }
                               completion();
                           }));
}

void TranslationService::syncInBackground(const QString &code) {
    // There is no server table to compare with yet; the stored version is all it knows.
    const auto version = PrefStore::getInt(QStringLiteral("i18n_version_") + code);
    qCDebug(lcTranslations) << "table" << code << "version" << version.value_or(0);
}

void TranslationService::download(const QString &code, bool atStartup, Completion<> done) {
    // Settled by whichever comes first: the answer or, at start-up, the time limit.
    auto settled = std::make_shared<bool>(false);
    // Both the timer and the downloader get a copy of this lambda; the shared flag lets only the
    // first one act, so done runs once.
    auto finish = [this, settled, code, atStartup, done](std::optional<Table> table) {
        if (*settled) {
            return;
        }
        *settled = true;
        // An empty answer is no table, as an unreadable one.
        if (table && table->is_object() && !table->empty()) {
            m_table = std::move(*table);
        } else {
            // m_code keeps the requested language while English texts are shown. If the English
            // asset is unreadable too, the table is empty and translate returns keys.
            m_table = loadBundled().value_or(Table::object());
            if (atStartup) {
                // One more try in the background; its table is used if it comes.
                m_downloader(code, Completion<std::optional<Table>>(
                                       this, [this, code](const std::optional<Table> &late) {
                                           // If the user has changed to another language
                                           // meanwhile, m_code no longer matches and the late
                                           // table is dropped.
                                           if (late && late->is_object() && !late->empty() &&
                                               m_code == code) {
                                               m_table = *late;
                                           }
                                       }));
            }
        }
        done();
    };
    if (atStartup) {
        // With an answer after 2 s, the timer finds the flag set at 6 s and does nothing. With an
        // answer after 8 s, English is already in place and that answer is ignored; only the
        // second request can still replace the table.
        QTimer::singleShot(kStartupDownloadLimitMs, this, [finish] { finish(std::nullopt); });
    }
    m_downloader(code, Completion<std::optional<Table>>(
                           this, [finish](const std::optional<Table> &table) { finish(table); }));
}

QString TranslationService::translate(const QString &key, const TranslationArgs &args) const {
    const Table *found = findText(m_table, key.toStdString());
    if (!found) {
        return key;
    }
    QString text = QString::fromStdString(found->get_ref<const std::string &>());
    // With name 2 and total 5, "{name} of {total}" becomes "2 of 5". Each pass scans the whole
    // text, including values put in earlier, so the order of args matters when a value itself
    // holds a placeholder. Placeholders without an argument stay as written.
    for (const auto &[name, value] : args) {
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value.toString());
    }
    return text;
}
