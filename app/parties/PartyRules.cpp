/*
 * Plain functions for searching parties, building ledger rows and checking form fields, plus one
 * small class that remembers a code between calls. The checks return nullopt for an accepted
 * value. validateGst() and GstStateChooser both resolve a state through findStateByCode(), so they
 * agree on what a code means.
 */
#include "parties/PartyRules.h"

#include <QRegularExpression>

namespace parties {

QString appliedQuery(const QString &typed) {
    return typed.trimmed().toLower();
}

// Only the party's side is lower-cased here, so query must come from appliedQuery(): "Ali" would
// match nothing. A missing field does not match.
QList<PartyListDatum> filterParties(const QList<PartyListDatum> &parties, const QString &query) {
    if (query.isEmpty()) {
        return parties;
    }
    QList<PartyListDatum> out;
    for (const PartyListDatum &party : parties) {
        const auto holds = [&query](const std::optional<QString> &value) {
            return value && value->toLower().contains(query);
        };
        if (holds(party.party_name) || holds(party.contact_person_name) ||
            holds(party.contact_number)) {
            out << party;
        }
    }
    return out;
}

DuePartyListDatum ledgerRowOf(const PartyListDatum &party) {
    DuePartyListDatum row;
    row.id = party.id;
    row.party_name = party.party_name;
    row.contact_number = party.contact_number;
    if (party.city) {
        row.city = party.city->toStdString();
    }
    // Without a business id the row keeps its default value.
    if (party.bussiness_id) {
        row.bussiness_id = *party.bussiness_id;
    }
    return row;
}

DuePartyListDatum walkInLedgerRow(const std::optional<qint64> &businessId) {
    DuePartyListDatum row;
    row.id = 0;
    row.party_name = QStringLiteral("Walk In Customer");
    row.contact_number = QStringLiteral("0");
    if (businessId) {
        row.bussiness_id = QString::number(*businessId).toStdString();
    }
    return row;
}

std::optional<QString> mobileCheck(const QString &text) {
    if (text.trimmed().isEmpty()) {
        // An empty message is still a refusal, so callers must test whether a value is present,
        // not whether the text is empty.
        return QString();
    }
    if (text.trimmed().size() != 10) {
        return QStringLiteral("Please enter a valid 10-digit mobile number");
    }
    return std::nullopt;
}

std::optional<QString> partyNameCheck(const QString &text) {
    if (text.isEmpty()) {
        return QStringLiteral("valparty");
    }
    return std::nullopt;
}

std::optional<StateListResult> findStateByCode(const QList<StateListResult> &states,
                                               const QString &code) {
    for (const StateListResult &state : states) {
        // A stored "7" is padded and matches "07"; longer codes are compared uncut.
        if (state.gst_code.value_or(QString()).trimmed().rightJustified(2, QLatin1Char('0')) ==
            code) {
            return state;
        }
    }
    return std::nullopt;
}

std::optional<QString> validateGst(const QString &text, const QList<StateListResult> &states) {
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z]{1}[1-9A-Z]{1}Z[0-9A-Z]{1}$"));
    // Upper-casing first lets a number typed in small letters pass the pattern.
    const QString value = text.trimmed().toUpper();
    if (value.isEmpty()) {
        return std::nullopt;
    }
    const QString invalid = QStringLiteral("Invalid GST number");
    if (!pattern.match(value).hasMatch()) {
        return invalid;
    }
    // An empty state list skips this test, leaving only the pattern to decide.
    if (!states.isEmpty() && !findStateByCode(states, value.left(2))) {
        return invalid;
    }
    return std::nullopt;
}

std::optional<StateListResult> GstStateChooser::onGstText(
    const QString &text, const QList<StateListResult> &states,
    const std::optional<StateListResult> &selected) {
    const QString value = text.trimmed().toUpper();
    if (value.size() < 2) {
        // Deleting below two characters forgets the code, so typing the same one again reports its
        // state again.
        m_lastCode.reset();
        return std::nullopt;
    }
    const QString code = value.left(2);
    bool whole = false;
    code.toInt(&whole);
    // After "27" has been applied, "27A" stops here, which is what protects a state chosen by hand
    // in between.
    if (!whole || code == m_lastCode) {
        return std::nullopt;
    }
    std::optional<StateListResult> found = findStateByCode(states, code);
    if (!found) {
        return std::nullopt;
    }
    // Stored only after a match, so a code missing from the list is tried again on the next call,
    // perhaps with a fuller list. It is stored even if that state is already selected.
    m_lastCode = code;
    if (selected && selected->id == found->id) {
        return std::nullopt;
    }
    return found;
}

}  // namespace parties
