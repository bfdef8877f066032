#include "businessprofile/ProfilePageBody.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include "businessprofile/ProfilePageHeader.h"

QVBoxLayout *profilePageBody(QWidget *page, const QString &title, int spacing) {
    page->setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new ProfilePageHeader(title, page));
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(spacing);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    return column;
}
