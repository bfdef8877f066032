/*
 * Holds the party form's texts and answers contact queries from lists it never alters. The form
 * setters emit partyFormChanged only on a real difference, so a slot that writes the same text
 * back does not set off another round.
 */
#include "storage/LocalDbProvider.h"

#include <QTimer>

#include <algorithm>

void LocalDbProvider::setPartyForm(const PartyFormTexts &texts) {
    if (m_form == texts) {
        return;
    }
    m_form = texts;
    Q_EMIT partyFormChanged();
}

void LocalDbProvider::setPartyFormText(QString PartyFormTexts::*field, const QString &text) {
    if (m_form.*field == text) {
        return;
    }
    m_form.*field = text;
    Q_EMIT partyFormChanged();
}

// Emits changed() on every call, so a directly connected slot that calls it again would recurse.
QList<ContactFecthListData> LocalDbProvider::fetchContacts() {
    m_contactsLoading = false;
    Q_EMIT changed();
    return m_deviceContacts;
}

QList<ContactFecthListData> LocalDbProvider::filterContacts(bool restricted, const QString &query,
                                                            const QString &ownId) const {
    return filterRows(m_contactRows, restricted, query, ownId);
}

QList<ContactFecthListData> LocalDbProvider::filterRows(const QList<ContactFecthListData> &rows,
                                                        bool restricted, const QString &query,
                                                        const QString &ownId) {
    const QString q = query.trimmed().toLower();
    QList<ContactFecthListData> out;
    for (const ContactFecthListData &row : rows) {
        // Without the isEmpty test, an empty ownId would equal the fallback of every row lacking
        // an id and drop them all.
        if (!ownId.isEmpty() && row.id.value_or(QString()) == ownId) {
            continue;
        }
        if (restricted && !row.isAppUser) {
            continue;
        }
        if (!q.isEmpty() && !row.name.value_or(QString()).toLower().contains(q) &&
            !row.mobile.value_or(QString()).toLower().contains(q)) {
            continue;
        }
        out << row;
    }
    // Names that differ only in case tie and fall through to the number, compared as text, so "10"
    // comes before "9". Full ties keep their input order.
    std::stable_sort(
        out.begin(), out.end(), [](const ContactFecthListData &a, const ContactFecthListData &b) {
            const int byName = QString::compare(a.name.value_or(QString()),
                                                b.name.value_or(QString()), Qt::CaseInsensitive);
            return byName != 0 ? byName < 0
                               : a.mobile.value_or(QString()) < b.mobile.value_or(QString());
        });
    return out;
}

void LocalDbProvider::updatecontatcs(Completion<> done) {
    // Posted to the event loop, so done runs after the caller has returned, and not at all if this
    // provider is destroyed first.
    QTimer::singleShot(0, this, [done] { done(); });
}
