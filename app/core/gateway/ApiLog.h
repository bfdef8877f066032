#pragma once

#include <QLoggingCategory>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>

// Debug lines of the gateway ("tandiro.api"); release builds leave them off. What
// reaches the log never holds a secret: values under keys that name a token, a
// one-time code, a password or an account number are replaced, and the
// authorization header is never written.
Q_DECLARE_LOGGING_CATEGORY(lcApi)

namespace ApiLog {
bool isSecretKey(const QString &key);
// The value as JSON text with secrets replaced and long or deep values cut short.
QString text(const nlohmann::ordered_json &value);
// A path with the values of secret query keys replaced.
QString path(const QString &path);
// A reply body that is not JSON, cut short.
QString body(const QString &text);
// For a reply read row by row: says, row after row from the first, whether the log text
// still needs that row (rows at `depth` in the reply). The rows it keeps, put back in the
// reply, give the same text as the whole reply.
std::function<bool(const nlohmann::ordered_json &row)> rowsShown(int depth);
}  // namespace ApiLog
