#include "ui/TranslationScope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSet>
#include <QVBoxLayout>

#include <vector>

#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"

namespace {

struct Scopes {
    // The outermost scope: the one around the root screen tree.
    QPointer<TranslationScope> root;
    // Every live dependent, whichever scope it falls under.
    QSet<QWidget *> dependents;
};

const Provider<Scopes> translationScopes{"translationScopes"};

QPointer<TranslationScope> &rootScope() {
    return appContainer().read(translationScopes)->root;
}

QSet<QWidget *> &dependents() {
    return appContainer().read(translationScopes)->dependents;
}

}  // namespace

TranslationScope::TranslationScope(QWidget *child, QWidget *parent)
    : QWidget(parent), m_code(TranslationProvider::instance().currentLang()) {
    setObjectName(QStringLiteral("translationScope"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setChild(child);
    if (!rootScope()) {
        rootScope() = this;
    }
    connect(&TranslationProvider::instance(), &TranslationProvider::changed, this,
            &TranslationScope::onChange);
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
    QObject::connect(widget, &QObject::destroyed, [widget] { dependents().remove(widget); });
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
    std::vector<QPointer<QWidget>> targets;
    for (QWidget *widget : all) {
        if (nearest(widget) != this) {
            continue;
        }
        bool covered = false;
        for (QWidget *up = widget->parentWidget(); up && !covered; up = up->parentWidget()) {
            covered = all.contains(up) && nearest(up) == this;
        }
        if (!covered) {
            targets.emplace_back(widget);
        }
    }
    for (const QPointer<QWidget> &widget : targets) {
        if (widget) {
            QEvent event(QEvent::LanguageChange);
            QCoreApplication::sendEvent(widget, &event);
        }
    }
}
