#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/DuePartyListModel.h"
#include "models/PartyListModel.h"
#include "models/StateListModel.h"

// What the party picker and the party form decide, apart from their widgets.
namespace parties {

// The picker's applied query: the typed text trimmed and in lower case.
QString appliedQuery(const QString &typed);
// The parties whose name, contact person or number holds query (an applied query), in
// list order; all of them for an empty query.
QList<PartyListDatum> filterParties(const QList<PartyListDatum> &parties, const QString &query);
// The dues ledger's row of a listed party, and of the walk-in customer for that business.
DuePartyListDatum ledgerRowOf(const PartyListDatum &party);
DuePartyListDatum walkInLedgerRow(const std::optional<qint64> &businessId);

// The mobile field's check: none for ten characters, an empty message for a blank text
// (a red border, no line), else the ten-digit message key.
std::optional<QString> mobileCheck(const QString &text);
// The party name field's check: "valparty" when empty (blanks pass).
std::optional<QString> partyNameCheck(const QString &text);

// The first state whose gst_code, trimmed and padded with "0" to two characters, is code.
std::optional<StateListResult> findStateByCode(const QList<StateListResult> &states,
                                               const QString &code);
// The GSTIN check: none for an empty or valid value, else "Invalid GST number". With a
// state list, the first two characters must name one of its states.
std::optional<QString> validateGst(const QString &text, const QList<StateListResult> &states);

// The state taken from a GSTIN as it is typed. It remembers the code it last applied, so a
// state picked by hand stays while the first two characters do not change.
class GstStateChooser {
public:
    // The state to report for this GSTIN text, or none (nothing to change).
    std::optional<StateListResult> onGstText(const QString &text,
                                             const QList<StateListResult> &states,
                                             const std::optional<StateListResult> &selected);
    // The caller dropped its chosen state: the next change picks again.
    void forget() { m_lastCode.reset(); }
    std::optional<QString> lastCode() const { return m_lastCode; }

private:
    std::optional<QString> m_lastCode;
};

}  // namespace parties
