/*
 * Builds a scrolling form from two small tables, one for the link fields and one for the payment
 * kinds. The link fields are kept in table order for callers to read, and what is typed stays in
 * them. Ticking a payment box updates a list of words through the callback given to each box, so
 * that list, not the boxes, is what callers ask for the choice.
 */
#include "businessprofile/BusinessSocialMedia.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <iterator>

#include "businessprofile/EnterCard.h"
#include "businessprofile/ProfileFields.h"
#include "components/CustomeCheckbox.h"
#include "components/HeadingTextFormField.h"

BusinessSocialMedia::BusinessSocialMedia(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BusinessSocialMedia"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 8);
    auto *intro = new QLabel(QStringLiteral("Add Social Media Links in the business profile to "
                                            "maximize audience involvement."),
                             content);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: #797C7B; font-size: 12px;"));
    column->addWidget(intro);

    struct LinkRow {
        const char *label, *hint, *name;
    };
    static const LinkRow rows[] = {
        {"Add Facebook Business Page Link", "Facebook Business Page Link", "facebook"},
        {"Add X Business Page Link", "X Business Page Link", "x"},
        {"Add LinkedIn Company Page Link", "LinkedIn Company Page Link", "linkedin"},
        {"Add YouTube Channel Link", "YouTube Channel Link", "youtube"},
        {"Add Instagram Profile Link", "Instagram Profile Link", "instagram"},
        {"Add Business Website", "Enter Business Website", "website"},
    };
    // The loop must take each row by reference: the last row is recognised by its address. Of the
    // six rows only the website, at index 5, gets Done; the other five get Next.
    for (const LinkRow &row : rows) {
        // Enter goes on to the next link.
        auto *field =
            profileTextField({.name = QString::fromLatin1(row.name),
                              .hint = QString::fromUtf8(row.hint),
                              .heading = QString::fromUtf8(row.label),
                              .type = KeyboardType::Url,
                              .action = &row == &rows[std::size(rows) - 1] ? TextInputAction::Done
                                                                           : TextInputAction::Next},
                             content);
        // Same order as the table, so index 0 is the Facebook field and index 5 the website.
        m_fields.push_back(field->field());
        column->addWidget(field);
    }

    column->addWidget(EnterCard::website(content));

    const std::pair<const char *, const char *> kinds[] = {{"Cash", "cash"}, {"UPI", "upi"}};
    for (const auto &[label, word] : kinds) {
        const QString kind = QString::fromLatin1(word);
        column->addWidget(profileCheck(
            kind, QString::fromLatin1(label), false,
            [this, kind](CustomeCheckbox *box, bool on) {
                // Removing first keeps a word from appearing twice and moves a kind ticked again
                // to the end: cash, upi, then cash off and on gives upi, cash.
                m_paymentKinds.removeAll(kind);
                if (on) {
                    m_paymentKinds.push_back(kind);
                }
                // The handler sets the box itself, so the mark shown and the list change together.
                box->setValue(on);
            },
            content));
    }
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}
