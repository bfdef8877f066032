/*
 * Hosts a single MonoRopeText in a layout with zero margins, so the title adds no space around its
 * text.
 */
#include "components/AppBarTitle.h"

#include <QVBoxLayout>

#include "components/MonoRopeText.h"

AppBarTitle::AppBarTitle(const QString &title, QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new MonoRopeText(title, 16,
                              {.color = {}, .fontWeight = 500, .lines = 2, .start = true}, this);
    layout->addWidget(m_text);
}
