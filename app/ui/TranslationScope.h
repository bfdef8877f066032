#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

// Sits around the root screen tree and follows the translation provider. Widgets
// that took a text through TranslateContextX are dependents: when the language code
// changes, every text below a dependent that still shows a key's old translation
// (texts, labels, buttons, field hints) takes the new one, then the dependent receives
// a LanguageChange event for what it composes itself. A reload of the language already
// shown leaves them alone. Windows of their own (dialogs outside the tree) belong to
// the root scope.
class TranslationScope final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TranslationScope)

public:
    explicit TranslationScope(QWidget *child = nullptr, QWidget *parent = nullptr);

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    QString languageCode() const { return m_code; }

    // The scope above widget, else the root scope; null when there is none.
    static TranslationScope *nearest(const QWidget *widget);

    // Registers widget as a dependent. Widgets may register before they are placed
    // under a scope: where they belong is decided when the language changes.
    static void addDependent(QWidget *widget);
    // Registers widget as a dependent that showed text as the translation of key.
    static void addDependent(QWidget *widget, const QString &key, const QString &text);

private:
    void onChange();
    void retranslate(const std::vector<QWidget *> &contexts);

    QPointer<QWidget> m_child;
    QString m_code;
};
