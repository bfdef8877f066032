#pragma once

#include <QString>

class QWidget;

// Translates a key for a widget and makes the widget a dependent of its translation
// scope: it receives a LanguageChange event whenever the language code changes, and
// sets its texts again from there (typically in changeEvent).
class TranslateContextX {
public:
    static QString tr(QWidget *context, const QString &key);
};
