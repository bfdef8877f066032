#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"

// One entry of the contact lists. The desktop reads no address book, so nothing makes one
// yet; the fields are what the filter needs.
struct ContactFecthListData {
    std::optional<QString> id{};
    std::optional<QString> name{};
    std::optional<QString> mobile{};
    bool isAppUser = false;  // registered on the service under that number
};

// The texts of the party form, shared by the party form and the customer-details sheet
// of table bills: whatever the last of them left stays until the next opening writes it.
struct PartyFormTexts {
    QString mobileNumber{};
    QString lookedUpAddress{};  // filled by the mobile lookup, not shown
    QString gstNumber{};
    QString billingAddress{};
    QString pincode{};
    QString partyName{};
    QString openingBalance{};
    QString creditLimit{};

    bool operator==(const PartyFormTexts &) const = default;
};

// The contacts provider: the party form's texts and the device-contact lists, which stay
// empty. The realtime link's sync makes it notify so that contact screens redraw.
class LocalDbProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalDbProvider)
public:
    LocalDbProvider() = default;

    // Contact screens redraw (a record of theirs may have been deleted elsewhere).
    void refresh() { Q_EMIT changed(); }

    // --- the party form's texts

    const PartyFormTexts &partyForm() const { return m_form; }
    // Notifies partyFormChanged when something differs.
    void setPartyForm(const PartyFormTexts &texts);
    void clearPartyForm() { setPartyForm({}); }
    // One field; the pointer-to-member names it.
    void setPartyFormText(QString PartyFormTexts::*field, const QString &text);

    // --- the contact lists

    const QList<ContactFecthListData> &deviceContacts() const { return m_deviceContacts; }
    const QList<ContactFecthListData> &contactRows() const { return m_contactRows; }
    bool isContactsLoading() const { return m_contactsLoading; }
    // The device-contact list: nothing fills it here, so the answer is empty.
    QList<ContactFecthListData> fetchContacts();
    // The contact rows matching query (trimmed, compared in lower case against name and
    // number), without the one whose id is ownId; restricted keeps only users of the
    // service. Sorted by name, then number.
    QList<ContactFecthListData> filterContacts(bool restricted, const QString &query,
                                               const QString &ownId) const;
    static QList<ContactFecthListData> filterRows(const QList<ContactFecthListData> &rows,
                                                  bool restricted, const QString &query,
                                                  const QString &ownId);
    // Called after a successful code check; there is no address book to read.
    void updatecontatcs(Completion<> done = {});

Q_SIGNALS:
    void changed();
    void partyFormChanged();

private:
    PartyFormTexts m_form;
    QList<ContactFecthListData> m_deviceContacts;
    QList<ContactFecthListData> m_contactRows;
    bool m_contactsLoading = false;
};

inline const Provider<LocalDbProvider> localDbProvider{"localDbProvider"};
