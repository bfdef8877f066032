/*
 * Gives the profile pages their common frame and their theme-following text colour.
 * profilePageBody stacks the header over a scroll area and returns the inner column, which the
 * caller then fills.
 */
#include "businessprofile/ProfilePageBody.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include "businessprofile/ProfilePageHeader.h"
#include "components/ThemePalette.h"

// The colour is appended as plain text, so style must be bare declarations with the last one
// closed: "font-size: 14px;" works, while a missing semicolon would run into "color".
void profileInkStyle(QWidget *widget, const QString &style) {
    ThemePalette::followStyle(widget, [style] {
        return style + QStringLiteral(" color: ") + ThemePalette::ink().name() + QLatin1Char(';');
    });
}

QVBoxLayout *profilePageBody(QWidget *page, const QString &title, int spacing) {
    // The page's fields take the theme's look, so its ground and ink follow the theme too.
    page->setAutoFillBackground(true);
    ThemePalette::follow(page);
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
    // The content's layout is set before this call, as QScrollArea requires; because the area is
    // resizable, rows added later still resize the content.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    return column;
}
