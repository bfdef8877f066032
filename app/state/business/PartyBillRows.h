#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/gateway/Api.h"
#include "models/rules/JsonInstances.h"

namespace business {

// One bill of a party's page: its own text as the server sent it, with the two keys the
// list goes by read as the walk over the page met them. Its tree is made when a screen
// first asks for it, so a page of bills costs little more than the parse. Shared and never
// changed but for that tree, which only the UI thread makes.
class PartyBill {
public:
    // `text` lies in a block that lives as long as the bill (its page's rows share it).
    PartyBill(std::string_view text, QString id, QString type);
    // A bill that only came as a tree (a reply the row reader left whole).
    explicit PartyBill(nlohmann::ordered_json tree);

    // The text form of its `id`.
    const QString &id() const { return m_id; }
    // The text form of its `bill_type`, or of `type` when that is null or missing.
    const QString &type() const { return m_type; }
    // The bill as the reply's tree holds it.
    const nlohmann::ordered_json &json() const;

private:
    std::string_view m_text;
    QString m_id;
    QString m_type;
    mutable std::optional<nlohmann::ordered_json> m_tree;
};

using PartyBillRow = std::shared_ptr<const PartyBill>;

// What the row reader made of a page: its bills in order.
struct PartyBillRead {
    QList<PartyBillRow> rows{};
};

// The bills of a bill-list reply, its rest as a tree without them (`data.bills` empty) and
// the bills read one by one from the parser's index; a reply that cannot be told apart so is
// decoded whole, and its bills read from the tree.
Api::BodyRead readPartyBillPage(const QByteArray &body, bool forLog);

// The bills a reply brings: those its reader kept, else those of its tree.
QList<PartyBillRow> partyBillRows(const ApiReply &reply);

}  // namespace business
