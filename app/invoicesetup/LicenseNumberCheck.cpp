#include "invoicesetup/LicenseNumberCheck.h"

#include <QRegularExpression>

namespace {

// PCRE2's own limits, lowered for the match: a registration number is short, so a
// pattern needing more steps than this is backtracking without end.
const QString kLicensePatternLimits = QStringLiteral("(*LIMIT_MATCH=100000)(*LIMIT_DEPTH=1000)");

}  // namespace

std::optional<bool> LicenseNumberCheck::searchMatches(const QString &pattern,
                                                      const QString &value) {
    if (pattern.isEmpty()) {
        return std::nullopt;
    }
    // Limits only work at the very start; a pattern of the server's own that sets them
    // can only lower them further.
    const QRegularExpression expression(kLicensePatternLimits + pattern);
    if (!expression.isValid()) {
        return std::nullopt;
    }
    return expression.match(value).hasMatch();
}

std::optional<QString> LicenseNumberCheck::validate(const std::optional<LicenseTypeDatum> &type,
                                                    const QString &value) {
    const QString trimmed = value.trimmed();
    if (!type || trimmed.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<bool> matched =
        searchMatches(type->regex_pattern.value_or(QString()), trimmed);
    if (!matched || *matched) {
        return std::nullopt;
    }
    if (type->error_message && !type->error_message->isEmpty()) {
        return *type->error_message;
    }
    return QStringLiteral("Invalid ") + type->name.value_or(QString());
}
