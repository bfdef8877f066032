/*
 * Keeps the texts on screen in step with the language. A widget that asks for a text is entered in
 * tables shared by the scopes through the application's container, with the text it got and its
 * key. When the provider reports a change to another code, a scope gathers the dependents nearest
 * to it, swaps the old texts still shown below them, and only then sends the LanguageChange
 * events. The swap knows a text by comparing what a widget shows with what was handed out, so the
 * table is rewritten at each change.
 */
#include "ui/TranslationScope.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QVBoxLayout>

#include <functional>
#include <vector>

#include "components/TextElement.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/i18n/TranslationService.h"
#include "ui/ShownTexts.h"

namespace {

struct Scopes {
    // The outermost scope: the one around the root screen tree.
    QPointer<TranslationScope> root;
    // Every live dependent, whichever scope it falls under.
    QSet<QWidget *> dependents;
    // Per dependent: the texts it was given, each with its key.
    QHash<QWidget *, QHash<QString, QString>> asked;
};

const Provider<Scopes> translationScopes{"translationScopes"};

// A reference, so the constructor can assign through it. The pointer clears itself when that scope
// dies, and the next scope made becomes the root.
QPointer<TranslationScope> &rootScope() {
    return appContainer().read(translationScopes)->root;
}

QSet<QWidget *> &dependents() {
    return appContainer().read(translationScopes)->dependents;
}

QHash<QWidget *, QHash<QString, QString>> &asked() {
    return appContainer().read(translationScopes)->asked;
}

// The text a widget shows that a translation may have given it, and how to replace it.
struct ShownText {
    QString text;
    std::function<void(const QString &)> set;
};

// Any other kind of widget gives an empty text and no setter, so a caller must check the text
// before calling set.
ShownText shownText(QWidget *widget) {
    if (auto *text = qobject_cast<TextElement *>(widget)) {
        return {text->text(), [text](const QString &value) { text->setText(value); }};
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        return {label->text(), [label](const QString &value) { label->setText(value); }};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        return {button->text(), [button](const QString &value) { button->setText(value); }};
    }
    if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        // What the user typed is theirs; only the hint is the screen's.
        return {field->placeholderText(),
                [field](const QString &value) { field->setPlaceholderText(value); }};
    }
    return {};
}

}  // namespace

TranslationScope::TranslationScope(QWidget *child, QWidget *parent)
    : QWidget(parent), m_code(TranslationProvider::instance().currentLang()) {
    setObjectName(QStringLiteral("translationScope"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Needs the layout made above, since setChild adds the child to it.
    setChild(child);
    if (!rootScope()) {
        rootScope() = this;
    }
    connect(&TranslationProvider::instance(), &TranslationProvider::changed, this,
            &TranslationScope::onChange);
    ShownTexts::install();
}

void TranslationScope::setChild(QWidget *child) {
    if (m_child == child) {
        return;
    }
    delete m_child;
    m_child = child;
    if (child) {
        layout()->addWidget(child);
    }
}

// The climb goes through parentWidget, which crosses window borders: a dialog with a parent inside
// the tree still finds the scope above that parent.
TranslationScope *TranslationScope::nearest(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *scope = qobject_cast<TranslationScope *>(const_cast<QWidget *>(w))) {
            return scope;
        }
    }
    return rootScope();
}

void TranslationScope::addDependent(QWidget *widget) {
    if (!widget || dependents().contains(widget)) {
        return;
    }
    dependents().insert(widget);
    // The tables hold raw pointers, so a dying widget must leave both. The early return above
    // keeps this to one connection per registration.
    QObject::connect(widget, &QObject::destroyed, [widget] {
        dependents().remove(widget);
        asked().remove(widget);
    });
}

void TranslationScope::addDependent(QWidget *widget, const QString &key, const QString &text) {
    addDependent(widget);
    if (widget && !text.isEmpty()) {
        // Stored from text to key: key "save" shown as "Save" is entered as "Save" -> "save", so a
        // shown text leads back to its key.
        asked()[widget].insert(text, key);
    }
}

void TranslationScope::retranslate(const std::vector<QWidget *> &contexts) {
    const TranslationService &service = TranslationService::instance();
    for (QWidget *context : contexts) {
        const auto found = asked().find(context);
        if (found == asked().end() || found->isEmpty()) {
            continue;
        }
        QHash<QString, QString> now;
        QList<QWidget *> widgets = context->findChildren<QWidget *>();
        widgets.prepend(context);
        for (QWidget *widget : std::as_const(widgets)) {
            const ShownText shown = shownText(widget);
            if (shown.text.isEmpty() || !found->contains(shown.text)) {
                continue;
            }
            const QString key = found->value(shown.text);
            const QString text = service.translate(key);
            // An accessible name that repeats the old text follows it; one set to something else
            // stays.
            if (widget->accessibleName() == shown.text) {
                widget->setAccessibleName(text);
            }
            shown.set(text);
            now.insert(text, key);
        }
        // Keys whose text is not on screen now keep their new text for a later change.
        for (auto it = found->cbegin(); it != found->cend(); ++it) {
            now.insert(service.translate(it.value()), it.value());
        }
        *found = now;
    }
}

void TranslationScope::onChange() {
    const QString code = TranslationProvider::instance().currentLang();
    if (code == m_code) {
        return;
    }
    m_code = code;
    // A widget passes the event on to its children, so a dependent below another
    // dependent of this scope hears it through that one.
    const QSet<QWidget *> &all = dependents();
    // Guarded, because a widget's handling of the event may delete another target before its turn.
    std::vector<QPointer<QWidget>> targets;
    std::vector<QWidget *> contexts;
    for (QWidget *widget : all) {
        if (nearest(widget) != this) {
            continue;
        }
        contexts.push_back(widget);
        bool covered = false;
        // With dependent A holding dependent B in this scope, the climb from B meets A, so only A
        // becomes a target. B is still in contexts, since its own keys need the swap.
        for (QWidget *up = widget->parentWidget(); up && !covered; up = up->parentWidget()) {
            covered = all.contains(up) && nearest(up) == this;
        }
        if (!covered) {
            targets.emplace_back(widget);
        }
    }
    // Before the events, so a handler that composes its own text has the last word.
    retranslate(contexts);
    for (const QPointer<QWidget> &widget : targets) {
        if (widget) {
            QEvent event(QEvent::LanguageChange);
            QCoreApplication::sendEvent(widget, &event);
        }
    }
}
