#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// Sits around the root screen tree and follows the translation provider. Widgets
// that took a text through TranslateContextX are dependents: when the language code
// changes, those under this scope receive a LanguageChange event and set their
// texts again. A reload of the language already shown leaves them alone. Windows of
// their own (dialogs outside the tree) belong to the root scope.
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

private:
    void onChange();

    QPointer<QWidget> m_child;
    QString m_code;
};
