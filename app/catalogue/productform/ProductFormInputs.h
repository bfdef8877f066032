#pragma once

#include <algorithm>

#include "components/TextEditingValue.h"

// Digits only, at most maxLength of them (0: no limit); any other edit is refused.
class DigitsOnlyFormatter final : public TextInputFormatter {
public:
    explicit DigitsOnlyFormatter(int maxLength = 0) : m_maxLength(maxLength) {}
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override {
        if (m_maxLength > 0 && newValue.text.size() > m_maxLength) {
            return oldValue;
        }
        for (const QChar c : newValue.text) {
            if (!c.isDigit()) {
                return oldValue;
            }
        }
        return newValue;
    }

private:
    int m_maxLength;
};

// An item code as the server stores it: letters, digits, "-", "_" and "/", at most
// maxLength characters. An edit that brings in any other character is refused; one that
// keeps or removes such characters of a stored code is taken, so every stored code can be
// edited.
class ItemCodeFormatter final : public TextInputFormatter {
public:
    explicit ItemCodeFormatter(int maxLength) : m_maxLength(maxLength) {}
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override {
        if (newValue.text.size() > m_maxLength && newValue.text.size() > oldValue.text.size()) {
            return oldValue;
        }
        return othersIn(newValue.text) > othersIn(oldValue.text) ? oldValue : newValue;
    }

private:
    static bool allowed(QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
               c == u'-' || c == u'_' || c == u'/';
    }
    static qsizetype othersIn(const QString &text) {
        return std::count_if(text.begin(), text.end(), [](QChar c) { return !allowed(c); });
    }
    int m_maxLength;
};
