#pragma once

#include <QString>

// The contact page's field rules: the message of the first rule a text breaks, empty when
// the text passes.
namespace ContactRules {

QString name(const QString &text);
QString primaryPhone(const QString &text);
QString additionalMobile(const QString &text);
QString email(const QString &text);

}  // namespace ContactRules
