#include "core/gateway/ApiLog.h"

#include <QStringList>

#include "models/rules/JsonInstances.h"

#ifdef QT_NO_DEBUG
Q_LOGGING_CATEGORY(lcApi, "tandiro.api", QtInfoMsg)
#else
Q_LOGGING_CATEGORY(lcApi, "tandiro.api")
#endif

using nlohmann::ordered_json;

namespace {

constexpr int kMaxDepth = 32;
constexpr qsizetype kMaxChars = 4000;
const char *const kHidden = "<hidden>";

ordered_json redacted(const ordered_json &value, int depth) {
    if (depth > kMaxDepth) {
        return "...";
    }
    if (value.is_object()) {
        ordered_json copy = ordered_json::object();
        for (const auto &[key, item] : value.items()) {
            copy[key] = ApiLog::isSecretKey(QString::fromStdString(key)) && !item.is_null()
                            ? ordered_json(kHidden)
                            : redacted(item, depth + 1);
        }
        return copy;
    }
    if (value.is_array()) {
        ordered_json copy = ordered_json::array();
        for (const auto &item : value) {
            copy.push_back(redacted(item, depth + 1));
        }
        return copy;
    }
    return value;
}

QString cut(QString text) {
    if (text.size() > kMaxChars) {
        text.truncate(kMaxChars);
        text.append(QLatin1String("..."));
    }
    return text;
}

}  // namespace

bool ApiLog::isSecretKey(const QString &key) {
    const QString k = key.toLower();
    return k.contains(QLatin1String("token")) || k.contains(QLatin1String("passw")) ||
           k.contains(QLatin1String("secret")) || k.contains(QLatin1String("otp")) ||
           k.startsWith(QLatin1String("account_no")) || k == QLatin1String("account_number") ||
           k == QLatin1String("accountnumber") || k == QLatin1String("authorization") ||
           k == QLatin1String("fcm");
}

QString ApiLog::text(const ordered_json &value) {
    return cut(QString::fromStdString(
        redacted(value, 0).dump(-1, ' ', false, ordered_json::error_handler_t::replace)));
}

QString ApiLog::path(const QString &path) {
    const qsizetype mark = path.indexOf(QLatin1Char('?'));
    if (mark < 0) {
        return path;
    }
    QStringList pairs = path.mid(mark + 1).split(QLatin1Char('&'));
    for (QString &pair : pairs) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals > 0 && isSecretKey(pair.left(equals))) {
            pair = pair.left(equals + 1) + QLatin1String(kHidden);
        }
    }
    return path.left(mark + 1) + pairs.join(QLatin1Char('&'));
}

QString ApiLog::body(const QString &text) {
    return cut(text);
}
