#pragma once

#include <QRegularExpression>

#include "components/TextEditingValue.h"

// Takes an edit only when the whole text stays within the allowed characters and length;
// a refused keystroke leaves the text as it was.
class PartyInputFormatter final : public TextInputFormatter {
public:
    // allowed: a character class such as "0-9" or "0-9."; maxLength 0 for no limit.
    PartyInputFormatter(const QString &allowed, int maxLength);
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

private:
    QRegularExpression m_pattern;
};
