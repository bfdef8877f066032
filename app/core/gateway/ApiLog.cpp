#include "core/gateway/ApiLog.h"

#include <QStringList>

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/LogCategory.h"
#include "models/rules/JsonInstances.h"

TANDIRO_LOGGING_CATEGORY(lcApi, "tandiro.api")

using nlohmann::ordered_json;

namespace {

constexpr int kMaxDepth = 32;
constexpr qsizetype kMaxChars = 4000;
// UTF-8 bytes enough for kMaxChars UTF-16 units and one more, whatever the script.
constexpr std::size_t kMaxBytes = 3 * (kMaxChars + 1) + 8;
const char *const kHidden = "<hidden>";

// The JSON text of a value with secrets replaced, written only as far as the limit:
// a reply of many megabytes costs no more to log than one that fits.
class BoundedWriter {
public:
    void value(const ordered_json &value, int depth) {
        if (full()) {
            return;
        }
        if (depth > kMaxDepth) {
            string("...");
        } else if (value.is_object()) {
            raw("{");
            bool first = true;
            for (const auto &[key, item] : value.items()) {
                if (full()) {
                    return;
                }
                if (!first) {
                    raw(",");
                }
                first = false;
                string(key);
                raw(":");
                if (ApiLog::isSecretKey(QString::fromStdString(key)) && !item.is_null()) {
                    string(kHidden);
                } else {
                    this->value(item, depth + 1);
                }
            }
            raw("}");
        } else if (value.is_array()) {
            raw("[");
            bool first = true;
            for (const auto &item : value) {
                if (full()) {
                    return;
                }
                if (!first) {
                    raw(",");
                }
                first = false;
                this->value(item, depth + 1);
            }
            raw("]");
        } else if (value.is_string()) {
            string(value.get_ref<const std::string &>());
        } else {
            raw(dump(value));
        }
    }

    QString text() const { return QString::fromUtf8(m_out.data(), qsizetype(m_out.size())); }
    std::size_t bytes() const { return m_out.size(); }

private:
    bool full() const { return m_stopped || m_out.size() >= kMaxBytes; }

    void raw(std::string_view text) {
        m_out.append(text.substr(0, kMaxBytes - std::min(kMaxBytes, m_out.size())));
    }

    // Escapes no more of a long text than can still be written, cut where a
    // character starts.
    void string(std::string_view text) {
        const std::size_t room = kMaxBytes - std::min(kMaxBytes, m_out.size());
        std::size_t keep = std::min(text.size(), room);
        while (keep > 0 && keep < text.size() && (uchar(text[keep]) & 0xC0) == 0x80) {
            --keep;
        }
        std::string escaped = dump(ordered_json(std::string(text.substr(0, keep))));
        if (keep < text.size()) {
            // The text goes on past the limit: no closing quote, and nothing after it.
            escaped.pop_back();
            m_stopped = true;
        }
        raw(escaped);
    }

    static std::string dump(const ordered_json &value) {
        return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    }

    std::string m_out;
    bool m_stopped = false;
};

QString cut(const QString &text) {
    if (text.size() > kMaxChars) {
        return text.left(kMaxChars) + QLatin1String("...");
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
    BoundedWriter writer;
    writer.value(value, 0);
    return cut(writer.text());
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

std::function<bool(const ordered_json &row)> ApiLog::rowsShown(int depth) {
    // Once the rows kept so far write the whole limit by themselves, the writer is full
    // before it reaches a later row, wherever the list sits in the reply.
    return [depth, written = std::size_t(0)](const ordered_json &row) mutable {
        if (written >= kMaxBytes) {
            return false;
        }
        BoundedWriter writer;
        writer.value(row, depth);
        written += writer.bytes() + 1;  // and the comma before the next
        return true;
    };
}
