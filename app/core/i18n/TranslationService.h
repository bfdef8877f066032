#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include "models/rules/JsonInstances.h"

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"

// Placeholder names and their values, applied in this order.
using TranslationArgs = QList<std::pair<QString, QVariant>>;

// Holds the current language's table and answers lookups in it. A table is a JSON
// object whose values are texts or nested tables; texts may hold {name} placeholders.
// For a language the file i18n/<code>.json in the documents folder is read, else the
// packaged asset i18n/<code>.json.
class TranslationService final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TranslationService)

public:
    using Table = nlohmann::ordered_json;
    // Fetches a language's table when neither file nor asset has one; answers with
    // the table, or nothing when it failed. Without a source it answers an empty
    // table at once.
    using Downloader =
        std::function<void(const QString &code, Completion<std::optional<Table>> done)>;

    static constexpr int kStartupDownloadLimitMs = 6000;

    static TranslationService &instance();

    // First load at start-up. done runs once the table is in place.
    void initialize(const QString &code, QObject *context = nullptr, Completion<> done = {});
    // Load after the user picked a language.
    void changeLanguage(const QString &code, QObject *context = nullptr, Completion<> done = {});

    // The text of key with args filled in, or key itself when the table has no text
    // for it. A key is first looked up whole, then as a path of "."-separated
    // segments through nested tables.
    QString translate(const QString &key, const TranslationArgs &args = {}) const;

    QString currentLanguage() const { return m_code; }
    const Table &table() const { return m_table; }

    void setDownloader(Downloader downloader);

    // The documents folder's override folder for translation files.
    static QString overrideDirectory();

private:
    TranslationService();
    static const Provider<TranslationService> s_provider;

    std::optional<Table> readSavedFile(const QString &code) const;
    static std::optional<Table> loadBundled();
    void syncInBackground(const QString &code);
    void download(const QString &code, bool atStartup, Completion<> done);

    QString m_code = QStringLiteral("en");
    Table m_table = Table::object();
    Downloader m_downloader;
};
