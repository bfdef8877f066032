#pragma once

#include <QString>

#include <string_view>
#include <utility>
#include <variant>

namespace rules {

// Why a reply could not be read: the path of the key that broke its rule
// ("data.bills[3].total_amount") and what was wrong with it. The value itself is left out
// of the text, so the error can be logged safely.
class ReadError {
public:
    ReadError() = default;
    explicit ReadError(QString reason) : m_reason(std::move(reason)) {}

    const QString &key() const { return m_key; }
    const QString &reason() const { return m_reason; }
    // "data.bills[3].total_amount: a text is due, found a whole number"
    QString text() const {
        return m_key.isEmpty() ? m_reason : m_key + QStringLiteral(": ") + m_reason;
    }

    // The same error seen from the enclosing object or list.
    ReadError &inKey(std::string_view key) {
        const QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
        m_key = m_key.isEmpty()                      ? name
                : m_key.startsWith(QLatin1Char('[')) ? name + m_key
                                                     : name + QLatin1Char('.') + m_key;
        return *this;
    }
    ReadError &atIndex(qsizetype index) {
        const QString step = QStringLiteral("[%1]").arg(index);
        m_key = m_key.isEmpty() || m_key.startsWith(QLatin1Char('['))
                    ? step + m_key
                    : step + QLatin1Char('.') + m_key;
        return *this;
    }

private:
    QString m_key;
    QString m_reason;
};

// The outcome of reading a record: the whole record, or the error and nothing else.
template <class T>
class ReadResult {
public:
    ReadResult(T value) : m_state(std::move(value)) {}
    ReadResult(ReadError error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only valid when ok().
    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T *operator->() const { return &std::get<0>(m_state); }
    T *operator->() { return &std::get<0>(m_state); }

    // Only meaningful when !ok().
    const ReadError &error() const {
        static const ReadError none;
        return ok() ? none : std::get<1>(m_state);
    }
    QString errorText() const { return error().text(); }

private:
    std::variant<T, ReadError> m_state;
};

}  // namespace rules
