#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/gateway/Api.h"
#include "models/rules/JsonInstances.h"

namespace business {

// A bill's id, as alike as the text forms of two ids are: a whole number's text (as ids
// mostly are, sent as numbers or texts) is held as the number, so a bill keeps no string
// for it; any other text as it is.
class PartyBillId {
public:
    PartyBillId() = default;
    static PartyBillId whole(qint64 number);
    static PartyBillId of(const QString &text);
    // The whole number whose text `text` is, as QString::number writes it; none for any
    // other text ("07", "-0", "+7", "1.0", a number past 64 bits).
    static std::optional<qint64> wholeOf(std::string_view text);

    QString text() const;
    bool operator==(const PartyBillId &other) const {
        return m_isWhole == other.m_isWhole &&
               (m_isWhole ? m_whole == other.m_whole : m_text == other.m_text);
    }
    friend size_t qHash(const PartyBillId &id, size_t seed = 0) {
        return id.m_isWhole ? qHash(id.m_whole, seed) : qHash(id.m_text, seed);
    }

private:
    qint64 m_whole = 0;
    QString m_text;  // when the id is no whole number's text
    bool m_isWhole = false;
};

// One bill of a party's page: its own text as the server sent it, with the two keys the
// list goes by read as the walk over the page met them. Its tree is made when a screen
// first asks for it, so a page of bills costs little more than the parse. Shared and never
// changed but for that tree, which only the UI thread makes.
class PartyBill {
public:
    // `text` lies in a block that lives as long as the bill (its page's rows share it).
    PartyBill(std::string_view text, PartyBillId id, QString type);
    // A bill that only came as a tree (a reply the row reader left whole).
    explicit PartyBill(nlohmann::ordered_json tree);

    // Its `id`, alike for two bills whose ids have the same text form.
    const PartyBillId &key() const { return m_id; }
    // The text form of its `id`.
    QString id() const { return m_id.text(); }
    // The text form of its `bill_type`, or of `type` when that is null or missing.
    const QString &type() const { return m_type; }
    // The bill as the reply's tree holds it.
    const nlohmann::ordered_json &json() const;

private:
    std::string_view m_text;
    PartyBillId m_id;
    QString m_type;
    mutable std::optional<nlohmann::ordered_json> m_tree;
};

using PartyBillRow = std::shared_ptr<const PartyBill>;

// What the row reader made of a page: its bills in order. The bills' texts lie in the
// reply's own bytes where the reader parsed them there (they are then shared, not copied).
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
