/*
 * Builds the contact page as a scrolling column with one form per entry of m_persons, above a
 * button that adds another person. Typing in a field goes straight into m_persons through that
 * field's callback and leaves the widgets in place. Adding or removing a person, a mobile number
 * or an e-mail changes the list first and then calls rebuild(), which replaces every form. The
 * callbacks find their data by position, so the forms must be made anew whenever positions shift.
 * The first person's name is the exception, as it is read from and written to the business
 * provider.
 */
#include "businessprofile/BusineesContactAdd.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "businessprofile/BusinessProvider.h"
#include "businessprofile/ContactRules.h"
#include "businessprofile/ProfileFields.h"
#include "components/HeadingTextFormField.h"
#include "components/LengthLimitingFormatter.h"

namespace {

QLabel *contactHeading(const QString &text, int size, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(size);
    label->setFont(font);
    return label;
}

QPushButton *contactDeleteButton(const QString &name, QWidget *parent) {
    auto *button = new QPushButton(QStringLiteral("🗑"), parent);
    button->setObjectName(name);
    button->setFixedSize(30, 30);
    button->setStyleSheet(QStringLiteral("color: #E53935; background: white;"));
    return button;
}

// Used for the main number and the additional ones alike, with the same limit of 10. Only the main
// number is also checked against ContactRules, which personForm() adds in its callback.
HeadingTextFormField *contactPhoneField(const QString &name, const QString &text,
                                        std::function<void(const QString &)> onChanged,
                                        QWidget *parent) {
    return profileTextField({.name = name,
                             .text = text,
                             .hint = QStringLiteral("Enter phone Number"),
                             .type = KeyboardType::Phone,
                             .formatters = {std::make_shared<LengthLimitingFormatter>(10)},
                             .onChanged = std::move(onChanged)},
                            parent);
}

}  // namespace

BusineesContactAdd::BusineesContactAdd(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BusineesContactAdd"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // Lets the content take the width of the scroll area instead of keeping its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 8);
    m_list = new QWidget(content);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_list);
    auto *add = new QPushButton(QStringLiteral("+ Add Another Person"), content);
    add->setObjectName(QStringLiteral("addPerson"));
    add->setFlat(true);
    connect(add, &QPushButton::clicked, this, &BusineesContactAdd::addNewPerson);
    column->addWidget(add, 0, Qt::AlignLeft);
    // Takes up the spare height, so a short list stays at the top instead of being spread over the
    // page.
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // m_persons starts with one default entry, so the page opens with one form already filled from
    // it.
    rebuild();
}

// Position 0 comes from the provider, whatever m_persons[0].name holds. A position past the end
// gives an empty text.
QString BusineesContactAdd::personName(int n) const {
    if (n == 0) {
        return appContainer().read(businessProvider)->firstContactName();
    }
    return n < m_persons.size() ? m_persons[n].name : QString();
}

void BusineesContactAdd::addNewPerson() {
    m_persons.push_back(PersonContact{});
    rebuild();
}

void BusineesContactAdd::removePerson(int n) {
    // The first person stays: the business needs one contact.
    if (n <= 0 || n >= m_persons.size()) {
        return;
    }
    // Later persons move down by one. With three persons, removing position 1 turns the one at
    // position 2 into position 1, and the rebuilt form is headed "Person 2".
    m_persons.removeAt(n);
    rebuild();
}

void BusineesContactAdd::addAdditionalMobile(int n) {
    if (n < 0 || n >= m_persons.size()) {
        return;
    }
    // The empty entry is what makes rebuild() draw a new blank row; it stays in the list even if
    // nothing is typed into it.
    m_persons[n].additionalMobiles.push_back(QString());
    rebuild();
}

void BusineesContactAdd::removeAdditionalMobile(int n, int index) {
    // The order of the tests matters: n is checked before m_persons[n] is read for the length of
    // its list.
    if (n < 0 || n >= m_persons.size() || index < 0 ||
        index >= m_persons[n].additionalMobiles.size()) {
        return;
    }
    m_persons[n].additionalMobiles.removeAt(index);
    rebuild();
}

void BusineesContactAdd::removeEmail(int n, int index) {
    // The last e-mail entry cannot be removed, so each person keeps at least one row to type in.
    // The additional mobile numbers have no such minimum.
    if (n < 0 || n >= m_persons.size() || m_persons[n].emails.size() <= 1 || index < 0 ||
        index >= m_persons[n].emails.size()) {
        return;
    }
    m_persons[n].emails.removeAt(index);
    rebuild();
}

// Empties the layout and makes all forms again from m_persons. What was typed survives because the
// callbacks have already stored it, while focus and cursor position belong to the old widgets and
// are lost.
void BusineesContactAdd::rebuild() {
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The click that led here may come from a button inside this very form, so deletion
            // waits until control is back in the event loop. Until then the form is still a child
            // of m_list, and hiding it keeps it from showing among the new ones.
            widget->deleteLater();
            widget->hide();
        }
        // takeAt() hands the layout item over to the caller, and deleting the item does not delete
        // its widget.
        delete item;
    }
    for (int n = 0; n < m_persons.size(); ++n) {
        m_listLayout->addWidget(personForm(n));
    }
}

// Builds the form for position n from the stored values and connects each input back to the same
// position. The form is a child of m_list; rebuild() places it in the layout.
QWidget *BusineesContactAdd::personForm(int n) {
    auto *form = new QWidget(m_list);
    // The fields inside use the same object names for each person, such as "phone" or "title", so
    // this name is what tells the forms apart.
    form->setObjectName(QStringLiteral("person%1").arg(n));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 4, 0, 4);
    // Used only while the form is being built. The callbacks capture n instead, since a reference
    // into the list could dangle once the list grows or shrinks.
    PersonContact &person = m_persons[n];
    // The first form has neither heading nor delete button, in line with removePerson() refusing
    // position 0. Headings count from one, so position 1 reads "Person 2".
    if (n > 0) {
        auto *line = new QFrame(form);
        line->setFrameShape(QFrame::HLine);
        column->addWidget(line);
        auto *row = new QHBoxLayout;
        row->addWidget(contactHeading(QStringLiteral("Person %1").arg(n + 1), 16, form));
        row->addStretch(1);
        auto *remove = contactDeleteButton(QStringLiteral("removePerson"), form);
        connect(remove, &QPushButton::clicked, this, [this, n] { removePerson(n); });
        row->addWidget(remove);
        column->addLayout(row);
    }

    auto *nameRow = new QHBoxLayout;
    auto *title = profileChoice(
        QStringLiteral("title"),
        {QStringLiteral("Mr."), QStringLiteral("Mrs."), QStringLiteral("Miss")}, person.title,
        [this, n](const QString &text) {
            // An old form lives on for a moment after its person was removed, so the position is
            // checked again at the time of the call.
            if (n < m_persons.size()) {
                m_persons[n].title = text;
            }
        },
        form);
    title->setFixedWidth(100);
    nameRow->addWidget(title, 0, Qt::AlignTop);
    nameRow->addWidget(
        profileTextField(
            {.name = QStringLiteral("name"),
             .text = personName(n),
             .hint = QStringLiteral("Name"),
             .type = KeyboardType::Name,
             .onChanged =
                 [this, n](const QString &text) {
                     // Mirrors personName(): the first name goes to the provider, the others into
                     // the list. Both sides have to agree, or a rebuild would show a different
                     // name from the one typed.
                     if (n == 0) {
                         appContainer().read(businessProvider)->setFirstContactName(text);
                     } else if (n < m_persons.size()) {
                         m_persons[n].name = text;
                     }
                 }},
            form),
        1, Qt::AlignTop);
    column->addLayout(nameRow);

    column->addWidget(profileChoice(
        QStringLiteral("position"),
        {QStringLiteral("CEO"), QStringLiteral("Manager"), QStringLiteral("Developer"),
         QStringLiteral("Designer")},
        person.position,
        [this, n](const QString &text) {
            if (n < m_persons.size()) {
                m_persons[n].position = text;
            }
        },
        form));

    column->addWidget(contactHeading(QStringLiteral("Phone Number"), 16, form));
    auto *phoneError = new QLabel(form);
    phoneError->setObjectName(QStringLiteral("phoneError"));
    phoneError->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    // Checked as the user types, so an untouched field shows no message.
    phoneError->setVisible(false);
    column->addWidget(contactPhoneField(
        QStringLiteral("phone"), person.phone,
        [this, n, phoneError](const QString &text) {
            // The number is stored before it is checked, so a rejected one is kept too; the check
            // decides only what the label shows.
            if (n < m_persons.size()) {
                m_persons[n].phone = text;
            }
            // An empty message means the number passed, which hides the label again.
            const QString message = ContactRules::primaryPhone(text);
            phoneError->setText(message);
            phoneError->setVisible(!message.isEmpty());
        },
        form));
    column->addWidget(phoneError);

    const std::pair<const char *, bool> flags[] = {
        {"Set as Primary No.", person.isPrimary},
        {"Receive Customer Calls", person.receiveCalls},
        {"Receive App Notifications", person.receiveNotifications}};
    // The boxes get an empty callback and let mouse events through, so a click does not change the
    // flags. A new person shows the first two ticked and the third not.
    for (const auto &[label, on] : flags) {
        // Shown, not changed here.
        auto *box = profileCheck(QString(), QString::fromUtf8(label), on, {}, form);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(box);
    }
    auto *info =
        contactHeading(QStringLiteral("ⓘ Add Backup Mobile Number to Avoid Losing Customers "
                                      "if One Number is Not Reachable."),
                       12, form);
    info->setWordWrap(true);
    info->setStyleSheet(QStringLiteral("color: #797C7B;"));
    column->addWidget(info);

    for (int index = 0; index < person.additionalMobiles.size(); ++index) {
        auto *row = new QHBoxLayout;
        row->addWidget(
            contactPhoneField(
                QStringLiteral("mobile%1").arg(index), person.additionalMobiles[index],
                [this, n, index](const QString &text) {
                    // Both positions are checked, as either the person or this number may have
                    // gone since the row was made.
                    if (n < m_persons.size() && index < m_persons[n].additionalMobiles.size()) {
                        m_persons[n].additionalMobiles[index] = text;
                    }
                },
                form),
            1);
        auto *remove = contactDeleteButton(QStringLiteral("removeMobile%1").arg(index), form);
        connect(remove, &QPushButton::clicked, this,
                [this, n, index] { removeAdditionalMobile(n, index); });
        row->addWidget(remove);
        column->addLayout(row);
    }
    auto *addMobile = new QPushButton(QStringLiteral("+ Add Another Mobile Number"), form);
    addMobile->setObjectName(QStringLiteral("addMobile"));
    addMobile->setFlat(true);
    connect(addMobile, &QPushButton::clicked, this, [this, n] { addAdditionalMobile(n); });
    column->addWidget(addMobile, 0, Qt::AlignLeft);

    column->addWidget(contactHeading(QStringLiteral("Email"), 14, form));
    for (int index = 0; index < person.emails.size(); ++index) {
        auto *row = new QHBoxLayout;
        row->addWidget(profileTextField({.name = QStringLiteral("email%1").arg(index),
                                         .text = person.emails[index],
                                         .hint = QStringLiteral("Enter Email"),
                                         .onChanged =
                                             [this, n, index](const QString &text) {
                                                 if (n < m_persons.size() &&
                                                     index < m_persons[n].emails.size()) {
                                                     m_persons[n].emails[index] = text;
                                                 }
                                             }},
                                        form),
                       1);
        // Offered from two addresses on, matching the guard in removeEmail(). Going from two to
        // one rebuilds the form, and the remaining row then has no delete button.
        if (person.emails.size() > 1) {
            auto *remove = contactDeleteButton(QStringLiteral("removeEmail%1").arg(index), form);
            connect(remove, &QPushButton::clicked, this,
                    [this, n, index] { removeEmail(n, index); });
            row->addWidget(remove);
        }
        column->addLayout(row);
    }
    return form;
}
