#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <string_view>
#include <type_traits>

#include "Decimal.h"
#include "Json.h"
#include "Node.h"

// A strict look at what a reading let pass. While an audit::Scope lives on a thread, every
// record read there reports each value a lenient rule put a default in place of (a text
// where a number was due read as none, a block of another shape dropped) and each element
// of a list it left out, with the key path ("data.bills[3].total_amount"). Off, a reading
// pays one thread-local look per key. What a reader keeps of a value that does read (a
// fraction cut to a whole number) is not reported.
namespace rules::audit {

struct Finding {
    enum class Kind { defaulted, dropped };
    Kind kind = Kind::defaulted;
    QString path;

    QString text() const;  // "data.bills[3].total_amount: defaulted"
};

class Scope;

namespace detail {
extern thread_local Scope *current;
}

inline bool on() {
    return detail::current != nullptr;
}

class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    const QList<Finding> &findings() const { return m_findings; }

    // For the steps and the rules below.
    void push(QString step) { m_path.append(std::move(step)); }
    void pop() { m_path.removeLast(); }
    void report(Finding::Kind kind, const QString &last = {});

private:
    Scope *m_outer;
    QStringList m_path;
    QList<Finding> m_findings;
};

// One key, or one list index, of the path while a scope is on.
class Step {
public:
    // Off, a step costs the one look; every key of every row takes one.
    explicit Step(std::string_view key) : m_on(on()) {
        if (m_on) [[unlikely]] {
            push(key);
        }
    }
    explicit Step(qsizetype index) : m_on(on()) {
        if (m_on) [[unlikely]] {
            push(index);
        }
    }
    ~Step() {
        if (m_on) {
            detail::current->pop();
        }
    }
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

private:
    static void push(std::string_view key);
    static void push(qsizetype index);
    bool m_on;
};

void defaulted();
// An element of a list at `index` (of the current path) left out.
void dropped(qsizetype index);

namespace detail {
inline bool isNull(const Json &value) {
    return value.is_null();
}
inline bool isNull(const Node &value) {
    return value.is_null();
}
inline Json asJson(const Json &value) {
    return value;
}
inline Json asJson(const Node &value) {
    return value.toJson();
}
// The value reads as the number zero (0, 0.0, "0.00").
bool readsAsZero(const Json &value);
bool isEmptyList(const Json &value);

// std::optional and its packed stand-ins (rules/Packed.h): none is the default.
template <class T>
concept HoldsOptionally = requires(const T &held) {
    { held.has_value() } -> std::same_as<bool>;
};
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<QList<T>> : std::true_type {};
}  // namespace detail

// Whether `out`, read from the sent `value`, is a default put in its place: none (or an
// empty list, a null) for a value that was sent, or 0 for one that is no zero.
template <class V, class Out>
void check(const V &value, const Out &out) {
    if (!on() || detail::isNull(value)) {
        return;
    }
    bool fallback = false;
    if constexpr (detail::HoldsOptionally<Out>) {
        fallback = !out.has_value();
    } else if constexpr (std::is_same_v<Out, Json>) {
        fallback = out.is_null();
    } else if constexpr (detail::IsList<Out>::value) {
        fallback = out.isEmpty() && !detail::isEmptyList(detail::asJson(value));
    } else if constexpr (std::is_same_v<Out, Decimal>) {
        fallback = out == Decimal() && !detail::readsAsZero(detail::asJson(value));
    } else if constexpr (std::is_arithmetic_v<Out> && !std::is_same_v<Out, bool>) {
        fallback = out == Out{} && !detail::readsAsZero(detail::asJson(value));
    }
    if (fallback) {
        defaulted();
    }
}

}  // namespace rules::audit
