/*
 * Builds the coloured bar at the top of a profile page, with a back arrow and a title. The widget
 * holds no page state: a click looks up the enclosing Navigator and asks it to pop.
 */
#include "businessprofile/ProfilePageHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "ui/Navigator.h"

ProfilePageHeader::ProfilePageHeader(const QString &title, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("profilePageHeader"));
    setAutoFillBackground(true);
    QPalette ground = palette();
    // Automatic background filling paints with the Window role, so putting the Highlight colour
    // there tints the whole bar without a style sheet that the children would inherit.
    ground.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    setPalette(ground);
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("pageBack"));
    m_back->setText(QStringLiteral("←"));
    m_back->setFixedSize(40, 40);
    m_back->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; font-size: 24px; border: none; background: transparent; }"));
    connect(m_back, &QToolButton::clicked, this, [this] {
        // The lookup happens at the click, not in the constructor, when the header may not yet sit
        // inside a navigator. With none found, the click does nothing.
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->maybePop();
        }
    });
    row->addWidget(m_back);
    auto *text = new QLabel(title, this);
    text->setObjectName(QStringLiteral("pageTitle"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 600;"));
    row->addWidget(text, 1);
    row->addSpacing(40);  // keeps the title centred against the back arrow
}
