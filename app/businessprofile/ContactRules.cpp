/*
 * Checks one field's text at a time and returns the message to show, testing for empty text first
 * so that a blank field gets its own wording. The functions share no state and the patterns are
 * compiled once, on first use.
 */
#include "businessprofile/ContactRules.h"

#include <QRegularExpression>

namespace ContactRules {

QString name(const QString &text) {
    return text.isEmpty() ? QStringLiteral("Please Enter Name ") : QString();
}

QString primaryPhone(const QString &text) {
    static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
    // One digit ten times over is no one's number.
    static const QRegularExpression oneDigit(QStringLiteral("^(\\d)\\1{9}$"));
    if (text.isEmpty()) {
        return QStringLiteral("Please enter your phone number");
    }
    if (!tenDigits.match(text).hasMatch()) {
        return QStringLiteral("Enter a valid 10-digit phone number");
    }
    // The pattern captures the first digit and wants it nine more times: 7777777777 is refused,
    // 7777777778 passes. It runs after the ten-digit check, so the length is already certain.
    if (oneDigit.match(text).hasMatch()) {
        return QStringLiteral("Invalid phone number");
    }
    return {};
}

QString additionalMobile(const QString &text) {
    if (text.isEmpty()) {
        return QStringLiteral("Enter phone number");
    }
    if (text.size() != 10) {
        return QStringLiteral("Enter valid 10 digit number");
    }
    return {};
}

QString email(const QString &text) {
    // Anchored at the start only, as the other clients check it.
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9.a-zA-Z0-9.!#$%&'*+-/=?^_`{|}~]+@[a-zA-Z0-9]+\\.[a-zA-Z]+"));
    if (text.isEmpty()) {
        return QStringLiteral("Please enter your email");
    }
    if (!pattern.match(text).hasMatch()) {
        return QStringLiteral("Please enter a valid email address");
    }
    return {};
}

}  // namespace ContactRules
