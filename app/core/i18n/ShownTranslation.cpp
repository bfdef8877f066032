/*
 * Finds the key behind an English literal by searching the English table backwards, then asks
 * TranslationService for that key's text in the current language.
 */
#include "core/i18n/ShownTranslation.h"

#include <QFile>
#include <QHash>

#include "core/base/AppPaths.h"
#include "core/i18n/TranslationService.h"

namespace {

// English text -> key, from the packaged English table; the first key of a text wins.
const QHash<QString, QString> &englishIndex() {
    // Built on the first call only; a table that cannot be read leaves the index empty for the
    // rest of the process.
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> built;
        QFile file(AppPaths::asset(QStringLiteral("i18n/en.json")));
        if (!file.open(QIODevice::ReadOnly)) {
            return built;
        }
        const QByteArray bytes = file.readAll();
        const auto table =
            TranslationService::Table::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        if (table.is_discarded() || !table.is_object()) {
            return built;
        }
        for (auto it = table.begin(); it != table.end(); ++it) {
            // Only top-level texts are indexed; nested tables are skipped.
            if (!it->is_string()) {
                continue;
            }
            const QString text = QString::fromStdString(it->get_ref<const std::string &>());
            // Figures and one-letter texts ("0.00", "%") read alike in every language.
            if (text.size() > 1 && !built.contains(text)) {
                built.insert(text, QString::fromStdString(it.key()));
            }
        }
        return built;
    }();
    return index;
}

}  // namespace

namespace shownTranslation {

std::optional<ShownTranslation> of(const QString &shown) {
    const TranslationService &service = TranslationService::instance();
    if (shown.isEmpty() || service.currentLanguage() == QLatin1String("en")) {
        return std::nullopt;
    }
    QString core = shown;
    QString tail;
    // "Total:" is looked up as "Total", and the colon is put back after the translation.
    if (core.endsWith(QLatin1Char(':'))) {
        core.chop(1);
        tail = QStringLiteral(":");
    }
    const QHash<QString, QString> &index = englishIndex();
    const auto found = index.constFind(core);
    if (found == index.constEnd()) {
        return std::nullopt;
    }
    const QString text = service.translate(found.value());
    // translate returns the key itself when it finds no text, so a result equal to the key means
    // there is no translation.
    if (text.isEmpty() || text == found.value() || text == core) {
        return std::nullopt;
    }
    return ShownTranslation{found.value(), text + tail};
}

}  // namespace shownTranslation
