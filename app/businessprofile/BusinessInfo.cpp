/*
 * Builds a static column of an intro and tiles that open further pages, and serves both inside the
 * wizard and as a page pushed by itself. Its own header is made up front but hidden, and each show
 * event decides anew whether it is needed. The tiles come from one table of titles and route
 * functions, so a new entry there is enough to add one.
 */
#include "businessprofile/BusinessInfo.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"

BusinessInfo::BusinessInfo(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BusinessInfo"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // Inside the wizard its header is the wizard's; pushed as a page of its own it needs one.
    CustomAppBarParams bar;
    bar.title = QStringLiteral("ADDITIONAL INFO ");
    bar.title_center = true;
    m_header = new CustomAppBar(new CustomBackButton(), std::move(bar), this);
    m_header->setObjectName(QStringLiteral("businessInfoHeader"));
    // A hidden widget takes no room in the layout, so inside the wizard the intro starts at the
    // top.
    m_header->hide();
    outer->addWidget(m_header);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(16, 8, 16, 8);
    outer->addLayout(column, 1);
    auto *intro = new QLabel(
        QStringLiteral("Add more details about your business to help customers find you."), this);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: #797C7B; font-size: 14px;"));
    column->addWidget(intro);
    const std::pair<const char *, void (*)(QWidget *)> tiles[] = {
        {"Awards", &AppRoutes::gotoBusinessAwardRecognition},
        {"Certificate", nullptr},
        {"Professional Associations", &AppRoutes::gotoBusinessOffers},
    };
    for (const auto &[title, open] : tiles) {
        auto *tile = new QPushButton(QString::fromLatin1(title), this);
        // The title is both the label and the object name, so titles should stay unique.
        tile->setObjectName(QString::fromLatin1(title));
        tile->setFlat(true);
        tile->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
        if (open != nullptr) {
            // The init-capture copies the function pointer out of the loop's binding, so the
            // handler does not depend on the table once the constructor returns. The page passes
            // itself as the widget to navigate from.
            connect(tile, &QPushButton::clicked, this, [this, go = open] { go(this); });
        }
        column->addWidget(tile);
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #EBEBEB;"));
        column->addWidget(line);
        column->addSpacing(10);
    }
    // Takes the spare height, which keeps the tiles together at the top.
    column->addStretch(1);
}

void BusinessInfo::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    const NavRoute *route = NavRoute::of(this);
    // The page counts as standing alone only when it is itself the route's content. Within the
    // wizard the content is an enclosing widget, or there is no route, and the header stays
    // hidden. This cannot be settled in the constructor, where the widget has not been placed yet.
    m_header->setVisible(route != nullptr && route->content() == this);
}
