#pragma once

#include <QFile>
#include <QString>

#include <optional>

#include "models/rules/Json.h"

// Fixture replies from tests/fixtures, and the read-and-write-back check every record
// family runs on them.
namespace replyfixtures {

inline std::optional<rules::Json> load(const QString &path) {
    QFile file(qEnvironmentVariable("TANDIRO_FIXTURES") + QLatin1Char('/') + path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return rules::decode(file.readAll());
}

// The value as compact JSON: key order and number kinds (18 against 18.0) both show.
inline QString compact(const rules::Json &value) {
    return QString::fromStdString(rules::dump(value));
}

inline rules::Json parse(const char *text) {
    return rules::decode(std::string_view(text)).value_or(rules::Json());
}

// Reads `reply` as R and writes it back, as compact JSON; a failed read gives its error.
template <class R>
QString readAndWrite(const rules::Json &reply) {
    const auto read = R::fromJson(reply);
    if (!read) {
        return QStringLiteral("read failed: ") + read.errorText();
    }
    return compact(read->toJson());
}

}  // namespace replyfixtures
