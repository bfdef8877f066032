#include "businessprofile/BusinessSocialMedia.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "businessprofile/EnterCard.h"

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
    for (const LinkRow &row : rows) {
        column->addWidget(new QLabel(QString::fromUtf8(row.label), content));
        auto *field = new QLineEdit(content);
        field->setObjectName(QString::fromLatin1(row.name));
        field->setPlaceholderText(QString::fromUtf8(row.hint));
        if (!m_fields.isEmpty()) {
            connect(m_fields.last(), &QLineEdit::returnPressed, field,
                    [field] { field->setFocus(); });
        }
        m_fields.push_back(field);
        column->addWidget(field);
    }

    column->addWidget(EnterCard::website(content));

    const std::pair<const char *, const char *> kinds[] = {{"Cash", "cash"}, {"UPI", "upi"}};
    for (const auto &[label, word] : kinds) {
        auto *box = new QCheckBox(QString::fromLatin1(label), content);
        box->setObjectName(QString::fromLatin1(word));
        const QString kind = QString::fromLatin1(word);
        connect(box, &QCheckBox::toggled, this, [this, kind](bool on) {
            m_paymentKinds.removeAll(kind);
            if (on) {
                m_paymentKinds.push_back(kind);
            }
        });
        column->addWidget(box);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
}
