/*
 * Builds the whole offers page in its constructor, from top to bottom: a picture band, a heading
 * with filler text, a fixed sample card, the add button and the website card. Nothing is loaded or
 * kept in members. The only action connected here is the button's, which leads to the add-offer
 * route. Text and borders that depend on the dark setting go through style helpers, while the rest
 * carry fixed colours.
 */
#include "businessprofile/BusinessOffers.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "businessprofile/EnterCard.h"
#include "businessprofile/ProfilePageBody.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "ui/AppRoutes.h"

BusinessOffers::BusinessOffers(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BusinessOffers"));
    QVBoxLayout *column = profilePageBody(this, QStringLiteral("Tandiro"), 12);
    // The helper returns only the layout; the widget it is installed on is the right parent for
    // everything added below.
    QWidget *content = column->parentWidget();

    // The illustration's place; the picture itself is not shipped.
    auto *frame = new QFrame(content);
    frame->setObjectName(QStringLiteral("offersIllustration"));
    frame->setFixedHeight(100);
    frame->setStyleSheet(QStringLiteral("background: #E3F2FD; border-radius: 12px;"));
    column->addWidget(frame);

    auto *heading = new QLabel(QStringLiteral("Add Offer"), content);
    profileInkStyle(heading, QStringLiteral("font-size: 20px; font-weight: bold;"));
    column->addWidget(heading);
    auto *filler = new QLabel(QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing "
                                             "elit, sed do eiusmod tempor incididunt ut labore."),
                              content);
    filler->setWordWrap(true);
    filler->setStyleSheet(QStringLiteral("color: grey; font-size: 13px;"));
    column->addWidget(filler);

    auto *sample = new QFrame(content);
    sample->setObjectName(QStringLiteral("sampleOffer"));
    // The style is handed over as a function because appIsDark is read each time it runs. The
    // selector names the card by its object name, since QLabel is itself a QFrame and a plain
    // QFrame rule would draw the border around the lines inside as well.
    ThemePalette::followStyle(sample, [] {
        return QStringLiteral(
                   "QFrame#sampleOffer { border: 1px solid %1; border-radius: 12px; "
                   "background: %2; }")
            .arg(appIsDark ? QStringLiteral("#3A4750") : QStringLiteral("#E0E0E0"),
                 appIsDark ? QStringLiteral("#26323A") : QStringLiteral("white"));
    });
    auto *lines = new QVBoxLayout(sample);
    lines->setContentsMargins(16, 12, 16, 12);
    // A null style marks a line that takes the theme's ink colour; the other two bring their own
    // fixed colour.
    const std::pair<const char *, const char *> sampleLines[] = {
        {"Up to 80% Off", "font-size: 20px; font-weight: bold; color: #E53935;"},
        {"Up to 80% OFF On Selected Products", nullptr},
        {"Valid Till Dec 31 2025", "font-size: 12px; color: grey;"},
    };
    for (const auto &[text, style] : sampleLines) {
        auto *line = new QLabel(QString::fromLatin1(text), sample);
        if (style == nullptr) {
            profileInkStyle(line, QStringLiteral("font-size: 14px;"));
        } else {
            line->setStyleSheet(QString::fromLatin1(style));
        }
        lines->addWidget(line);
    }
    column->addWidget(sample);

    auto *add = new QPushButton(QStringLiteral("Add Offer"), content);
    add->setObjectName(QStringLiteral("addOffer"));
    add->setFixedHeight(50);
    // The highlight colour is read from the palette once, while the page is built, and becomes
    // part of the style text.
    add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                      "border-radius: 10px; font-size: 16px; }")
                           .arg(palette().color(QPalette::Highlight).name()));
    connect(add, &QPushButton::clicked, this, [this] { AppRoutes::gotoBusinessAddoffer(this); });
    column->addWidget(add);
    column->addWidget(EnterCard::website(content));
    column->addStretch(1);
}
