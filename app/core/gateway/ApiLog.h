#pragma once

#include <QLoggingCategory>
#include <QString>

#include <nlohmann/json_fwd.hpp>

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
}  // namespace ApiLog
