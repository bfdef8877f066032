/*
 * Keeps the findings of strict reading in the innermost scope of the current thread. Steps push
 * keys and indexes onto that scope's path, and a report joins the path into text and stores it
 * with its kind.
 */
#include "Audit.h"

#include "Converters.h"

namespace rules::audit {

namespace detail {
thread_local Scope *current = nullptr;

// Text that is no number gives false, so a 0 kept for "abc" is reported while a 0 kept for "0.00"
// is not.
bool readsAsZero(const Json &value) {
    const std::optional<Decimal> number = lenientDecimal(value);
    return number && *number == Decimal();
}

bool isEmptyList(const Json &value) {
    return value.is_array() && value.empty();
}
}  // namespace detail

QString Finding::text() const {
    return path +
           (kind == Kind::defaulted ? QStringLiteral(": defaulted") : QStringLiteral(": dropped"));
}

Scope::Scope() : m_outer(detail::current) {
    detail::current = this;
}

// Scopes form a stack through m_outer, so they must end in reverse order, on the thread that made
// them.
Scope::~Scope() {
    detail::current = m_outer;
}

void Scope::report(Finding::Kind kind, const QString &last) {
    QString path;
    for (const QString &step : std::as_const(m_path)) {
        // An index joins without a dot: the steps data, bills, [3] become "data.bills[3]".
        if (!path.isEmpty() && !step.startsWith(QLatin1Char('['))) {
            path += QLatin1Char('.');
        }
        path += step;
    }
    if (!last.isEmpty()) {
        path += last;
    }
    m_findings.append({kind, path});
}

void Step::push(std::string_view key) {
    // The size is passed along because a string_view need not end in a zero byte.
    detail::current->push(QString::fromUtf8(key.data(), qsizetype(key.size())));
}

void Step::push(qsizetype index) {
    detail::current->push(QStringLiteral("[%1]").arg(index));
}

void defaulted() {
    if (on()) {
        detail::current->report(Finding::Kind::defaulted);
    }
}

void dropped(qsizetype index) {
    if (on()) {
        detail::current->report(Finding::Kind::dropped, QStringLiteral("[%1]").arg(index));
    }
}

}  // namespace rules::audit
