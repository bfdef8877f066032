#include "ui/PlaceholderPage.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/NavRoute.h"
#include "ui/Navigator.h"

// Passes an empty note on, so no note label is made.
PlaceholderPage::PlaceholderPage(const QString &name, QWidget *parent)
    : PlaceholderPage(name, QString(), parent) {}

PlaceholderPage::PlaceholderPage(const QString &name, const QString &note, QWidget *parent)
    : QWidget(parent), m_name(name), m_note(note) {
    setObjectName(QStringLiteral("placeholderPage"));
    auto *layout = new QVBoxLayout(this);
    auto *back = new QPushButton(QStringLiteral("Back"), this);
    back->setObjectName(QStringLiteral("placeholderBack"));
    auto *label = new QLabel(name, this);
    label->setObjectName(QStringLiteral("placeholderName"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(back, 0, Qt::AlignLeft);
    layout->addStretch(1);
    layout->addWidget(label);
    if (!note.isEmpty()) {
        auto *why = new QLabel(note, this);
        why->setObjectName(QStringLiteral("placeholderNote"));
        why->setAlignment(Qt::AlignCenter);
        layout->addWidget(why);
    }
    layout->addStretch(1);
    connect(back, &QPushButton::clicked, this, [this] {
        NavRoute *route = NavRoute::of(this);
        // The route is looked up at the click, since the page may be placed in one after
        // construction. Outside a route, or when its route is not the current one, the click does
        // nothing, so it cannot pop another page.
        if (route != nullptr && route->isCurrent()) {
            route->navigator()->maybePop();
        }
    });
}
