/*
 * Loads bills from the server and keeps them in memory: one business-wide list read page by page,
 * one entry per party and bill type, and a separate invoice list. getgetbilllist checks a query
 * and hands it to the business-wide or the party loader, which marks its state as loading,
 * notifies, sends, and passes the reply to its apply method. Two guards stand before those apply
 * methods: a generation number that clearBillLists raises, and a request sequence that lets only
 * the latest request through. loadAllBills and loadMoreUntilDone chain party loads through their
 * callbacks, so that a next page is asked for after the one before has been answered.
 */
#include "state/business/BillListsGroup.h"

#include <QLoggingCategory>

#include <memory>

#include "core/gateway/RowsReader.h"
#include "engine/LogCategory.h"
#include "models/RowLists.h"
#include "models/rules/Converters.h"
#include "models/rules/LenientRows.h"
#include "state/AddBusinesProvider.h"
#include "state/business/PartyBillRows.h"

TANDIRO_LOGGING_CATEGORY(lcBillLists, "tandiro.business.bills")

namespace business {

namespace {

using BillsJson = nlohmann::ordered_json;

// A function-local static, so that billsMember can return a reference to it that stays valid after
// the call.
const BillsJson &billsEmptyJson() {
    static const BillsJson none;
    return none;
}

// Gives the null value for a non-object or a missing key, so lookups can be nested without checks
// between them. A member that is found is returned by reference into the caller's tree and is
// valid only as long as that tree lives.
const BillsJson &billsMember(const BillsJson &object, const char *key) {
    if (!object.is_object()) {
        return billsEmptyJson();
    }
    const auto it = object.find(key);
    return it == object.end() ? billsEmptyJson() : *it;
}

// A page count sent as a number or a text; 1 when missing or unreadable.
qint64 billsPageCount(const BillsJson &data) {
    // Falling back to 1 ends the paging: with no readable count, page 1 < 1 is false and no
    // further page is offered.
    return rules::lenientWhole(billsMember(data, "totalPages")).value_or(1);
}

// Blank parts vanish here: "1, 3,," gives "1" and "3". getgetbilllist splits by itself and keeps
// blank parts, so there a blank part is refused and turns the joint answer false.
QStringList billListTypeParts(const QString &billTypes) {
    QStringList parts;
    for (const QString &part : billTypes.split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty()) {
            parts << trimmed;
        }
    }
    return parts;
}

// The match is exact, so the caller trims first. It has to come before loadPartyPage, because
// billTypeName turns any other text into "sale" and the reply would be filed under the party's
// sale entry.
bool billListKnownType(const QString &type) {
    return type == QLatin1String("1") || type == QLatin1String("2") || type == QLatin1String("3") ||
           type == QLatin1String("4");
}

}  // namespace

// The name is part of the key of the stored page and, through seqKey(), of the request sequence,
// so two types that gave the same name would share one list and overtake each other's requests.
QString BillListsGroup::billTypeName(const QString &billType) {
    if (billType == QLatin1String("2")) {
        return QStringLiteral("sale_return");
    }
    if (billType == QLatin1String("3")) {
        return QStringLiteral("purchase");
    }
    if (billType == QLatin1String("4")) {
        return QStringLiteral("purchase_return");
    }
    return QStringLiteral("sale");
}

// A known party without this type also gives null, since the hash then returns an empty pointer.
// What is returned is a snapshot: a later store puts a new object in its place.
std::shared_ptr<const PartyBillPage> BillListsGroup::partyBillPage(const QString &partyId,
                                                                   const QString &typeName) const {
    const auto party = m_partyBills.constFind(partyId);
    if (party == m_partyBills.constEnd()) {
        return nullptr;
    }
    return party->types.value(typeName);
}

// Returns a copy, because stored pages are const and shared. Callers change the copy and put it
// back with storePartyPage.
PartyBillPage BillListsGroup::partyPageOrEmpty(const PartyKey &key) const {
    const std::shared_ptr<const PartyBillPage> entry = partyBillPage(key.party, key.typeName);
    return entry ? *entry : PartyBillPage{};
}

// Takes the party's record out, replaces one type and puts it back, so the other types and the
// ledger survive. The page becomes a new shared object, which leaves the old one unchanged for
// anyone still holding it.
void BillListsGroup::storePartyPage(const PartyKey &key, PartyBillPage entry) {
    PartyBills party = m_partyBills.value(key.party);
    party.types.insert(key.typeName, std::make_shared<const PartyBillPage>(std::move(entry)));
    m_partyBills.insert(key.party, std::move(party));
}

// Changes the ledger and keeps the bill pages. A party not seen before gets a record with a ledger
// and no pages.
void BillListsGroup::setPartyLedger(const QString &partyId, const PartyLedger &ledger) {
    PartyBills party = m_partyBills.value(partyId);
    party.ledger = ledger;
    m_partyBills.insert(partyId, std::move(party));
}

// The id set answers a miss without walking the list. The caller does the notifying, as nothing
// here does.
bool BillListsGroup::setBillListStatus(const QString &orderId, const QString &status) {
    if (!m_billListOrderIds.contains(orderId)) {
        return false;
    }
    for (InvoiceBill &bill : m_billList) {
        if (bill.order_id && *bill.order_id == orderId) {
            bill.status = status;
            return true;
        }
    }
    // Reached by a text such as "id:5", which is in the set as the key of a bill without an order
    // id but equals no bill's order_id.
    return false;
}

// Raising the generation makes replies under way return before they touch a flag. That is why the
// loading flags are lowered here: left raised, they would refuse every load-more until another
// first page had been read.
void BillListsGroup::clearBillLists() {
    ++m_billsGeneration;
    m_billList.clear();
    m_billListOrderIds.clear();
    m_billListLoaded = false;
    m_billListFailed = false;
    m_billListHasMore = true;
    m_billListPage = 1;
    m_billListLoading = false;
    m_billListLoadingMore = false;
    m_billListBusy = false;
    m_partyBills.clear();
    // Must go together with m_partyBills: an entry recognises its list by storage address and
    // length, and the address of a freed list can be used again by another one.
    m_partyListedIds.clear();
    m_invoiceList.clear();
}

// The checks run from the business to callingfrom, the party and the type, and the first that
// fails answers false. A type text with commas is split into single-type calls of this same
// method, which end the recursion because a part holds no comma.
void BillListsGroup::getgetbilllist(const BillListQuery &query, QObject *context,
                                    Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const auto refuse = [this, done] { m_services.later([done] { done(false); }); };
    // Only a missing id falls back to the selected business. An id given as an empty text stays
    // empty and is refused below.
    const QString businessId =
        query.business_id ? *query.business_id : m_owner.selectedBusinessId();
    if (businessId.isEmpty()) {
        m_services.toast(QStringLiteral("No business selected"));
        refuse();
        return;
    }
    if (query.callingfrom == 1) {
        loadBusinessWide(businessId, query, done);
        return;
    }
    if (query.callingfrom != 2 || !query.partyid) {
        qCWarning(lcBillLists) << "getbilllist: a party's bills need callingfrom 2 and a party";
        refuse();
        return;
    }
    const QString billType = query.bill_type.trimmed();
    if (billType.isEmpty()) {
        qCWarning(lcBillLists) << "bill_type is required when callingfrom = 2";
        refuse();
        return;
    }
    if (billType.contains(QLatin1Char(','))) {
        // One request per type, side by side; true only when every one applied.
        const QStringList parts = billType.split(QLatin1Char(','));
        // Shared, because the callbacks run after this call has returned. The counter starts at
        // the number of parts, so each inner call has to answer exactly once, refusals included:
        // for "1,3" it goes 2, 1, 0, and done runs at 0.
        auto pending = std::make_shared<qsizetype>(parts.size());
        auto allOk = std::make_shared<bool>(true);
        for (const QString &part : parts) {
            // Each part carries the business found above, so that all parts ask for the same one
            // even if the selection changes meanwhile.
            BillListQuery one = query;
            one.business_id = businessId;
            one.bill_type = part.trimmed();
            getgetbilllist(one, nullptr, Completion<bool>([pending, allOk, done](bool ok) {
                               *allOk = *allOk && ok;
                               if (--*pending == 0) {
                                   done(*allOk);
                               }
                           }));
        }
        return;
    }
    if (!billListKnownType(billType)) {
        qCWarning(lcBillLists).noquote() << "Invalid bill_type: " + billType;
        refuse();
        return;
    }
    BillListQuery one = query;
    one.bill_type = billType;
    loadPartyPage(businessId, one, done);
}

// A first page is not held back by a load under way: it empties the list at once and takes over by
// drawing a newer ticket. A load-more is refused while anything is loading or when no page is
// left.
void BillListsGroup::loadBusinessWide(const QString &businessId, const BillListQuery &query,
                                      Completion<bool> done) {
    const bool loadMore = query.loadMore;
    if (loadMore) {
        if (m_billListLoading || m_billListLoadingMore || !m_billListHasMore) {
            m_services.later([done] { done(false); });
            return;
        }
    } else {
        m_billListLoading = true;
        m_billListPage = 1;
        m_billListHasMore = true;
        m_billList.clear();
        m_billListOrderIds.clear();
        m_billListLoaded = false;
        m_billListFailed = false;
    }
    // Also lowers the flag when a first page overtakes a load-more, whose own reply will be
    // dropped without touching it.
    m_billListLoadingMore = loadMore;
    // First pages and further pages are one kind: whichever was asked last owns the list.
    const RequestSequence::Ticket ticket = m_billListRequestSeq.next();
    const quint64 generation = m_billsGeneration;
    // m_billListPage moves on only when a reply is applied, so a failed load-more is simply
    // repeated: with page 2 applied, 3 is asked for, and after a failure 3 again.
    const qint64 page = loadMore ? m_billListPage + 1 : 1;
    m_billListBusy = !loadMore;
    m_services.notify();

    BillsJson params{{"business_id", BusinessServices::utf8(businessId)}};
    // The type text is sent as given, commas included. Unlike the party pages, the rows that come
    // back are not filtered by type here.
    if (!query.bill_type.trimmed().isEmpty()) {
        params["bill_type"] = BusinessServices::utf8(query.bill_type);
    }
    if (query.partyid) {
        params["party_id"] = *query.partyid;
    }
    params["page"] = page;
    params["limit"] = 10;
    // The reader's result travels in the reply as an untyped pointer. The type made here must stay
    // the one applyBusinessWide casts back to, as the compiler cannot check it.
    m_services.sendReadingBody(
        QStringLiteral("getbilllist Api"), HttpMethod::get, params, QStringLiteral("bills"),
        lenientRowsReader<BillInvoiceListModel>(
            [](const ApiReply &, rules::LenientRead<BillInvoiceListModel> &&read) {
                return std::shared_ptr<const void>(
                    std::make_shared<rules::LenientRead<BillInvoiceListModel>>(std::move(read)));
            }),
        [this, ticket, generation, loadMore, page, done](const ApiReply &reply) {
            // A dropped reply leaves the flags alone, since they now describe the newer request or
            // were reset by clearBillLists.
            if (generation != m_billsGeneration || !m_billListRequestSeq.isLatest(ticket)) {
                done(false);
                return;
            }
            const bool applied = applyBusinessWide(reply, page);
            m_billListLoadingMore = false;
            if (!loadMore) {
                m_billListLoading = false;
                // A failed further page does not count as a failed list: the bills already read
                // stay, and the page can be asked for again.
                m_billListFailed = !applied;
            }
            // Set on failure too, so "loaded" means that the latest request was answered or given
            // up, not that there are bills.
            m_billListLoaded = true;
            m_billListBusy = false;
            m_services.notify();
            done(applied);
        });
}

// On either failure it returns before the page number and the has-more flag are written, which
// lets the same page be asked for again.
bool BillListsGroup::applyBusinessWide(const ApiReply &reply, qint64 page) {
    if (!reply.isTrue("status")) {
        return false;
    }
    // Without a record the reader gave up and left the whole tree.
    const auto *held =
        static_cast<const rules::LenientRead<BillInvoiceListModel> *>(reply.read.get());
    using Rows = rules::RowList<BillInvoiceListModel>;
    // The held result is const and belongs to the reply, so it is copied; the bills can then be
    // moved out of the copy below.
    rules::LenientRead<BillInvoiceListModel> read =
        held ? *held
             : rules::readRowsLeniently<BillInvoiceListModel, Rows::Rule>(
                   reply.json, Rows::path,
                   [](BillInvoiceListModel & model) -> auto & { return Rows::rows(model); });
    if (read.skipped > 0) {
        qCWarning(lcBillLists).noquote() << "getbilllist:" << read.skipped
                                         << "rows not read, the first:" << read.firstSkipped.text();
    }
    auto &model = read.record;
    if (!model) {
        qCWarning(lcBillLists).noquote() << "getbilllist reply not read:" << model.error().text();
        return false;
    }
    m_billListPage = page;
    m_billListTotalPages = billsPageCount(billsMember(reply.json, "data"));
    // With 3 pages in all, page 2 gives true and page 3 gives false.
    m_billListHasMore = page < m_billListTotalPages;
    if (model->data) {
        m_billList.reserve(m_billList.size() + model->data->bills.size());
        for (InvoiceBill &bill : model->data->bills) {
            // A bill without an order id is one bill of its own, known by its id.
            const QString key = bill.order_id && !bill.order_id->isEmpty()
                                    ? *bill.order_id
                                    : QStringLiteral("id:") + QString::number(bill.id.value_or(0));
            // The set still holds the keys of the earlier pages during a load-more, so a bill that
            // slid onto the next page because newer ones came in is not listed twice.
            if (!m_billListOrderIds.contains(key)) {
                m_billListOrderIds.insert(key);
                m_billList.append(std::move(bill));
            }
        }
    }
    m_billListLoaded = true;
    return true;
}

// Needs query.partyid set and bill_type holding one known type, which getgetbilllist has checked;
// partyid is read without a test.
void BillListsGroup::loadPartyPage(const QString &businessId, const BillListQuery &query,
                                   Completion<bool> done) {
    const PartyKey key{QString::number(*query.partyid), billTypeName(query.bill_type)};
    const PartyBillPage entry = partyPageOrEmpty(key);
    qint64 page = 1;
    if (query.loadMore) {
        if (entry.is_loading || entry.is_loading_more || entry.has_more == false) {
            m_services.later([done] { done(false); });
            return;
        }
        page = entry.page.value_or(1) + 1;
    } else if (!query.isRefresh && entry.list) {
        // Any stored list answers a plain load without a request, even an empty one. Only
        // isRefresh or loadMore goes to the server.
        m_services.later([done] { done(true); });
        return;
    }
    // The sequence is kept per party and type, for example "42-sale", so a sale page and a
    // purchase page of one party do not overtake each other.
    const RequestSequence::Ticket ticket = m_partyBillRequestSeq.next(key.seqKey());
    const quint64 generation = m_billsGeneration;
    PartyBillPage loading = entry;
    if (query.loadMore) {
        loading.is_loading_more = true;
    } else {
        // A refresh keeps the old bills on screen until its page arrives.
        loading.list = query.isRefresh && entry.list ? entry.list : QList<PartyBillRow>();
        loading.is_loading = true;
    }
    // Stored before the request goes out, so that a second load-more sees the raised flag and is
    // refused.
    storePartyPage(key, std::move(loading));
    m_billListBusy = true;
    m_services.notify();

    const BillsJson params{{"business_id", BusinessServices::utf8(businessId)},
                           {"bill_type", BusinessServices::utf8(query.bill_type)},
                           {"party_id", *query.partyid},
                           {"page", page},
                           {"limit", query.limit}};
    // Keeps the business the request was made for, because applyPartyPage may use this query to
    // ask for the next page.
    BillListQuery asked = query;
    asked.business_id = businessId;
    m_services.sendReadingBody(
        QStringLiteral("getbilllist Api"), HttpMethod::get, params, QStringLiteral("bills"),
        readPartyBillPage,
        [this, key, asked, ticket, generation, page, done](const ApiReply &reply) {
            if (generation != m_billsGeneration ||
                !m_partyBillRequestSeq.isLatest(key.seqKey(), ticket)) {
                done(false);
                return;
            }
            const bool applied = applyPartyPage(reply, key, asked, page);
            m_billListBusy = false;
            m_services.notify();
            done(applied);
        });
}

// Reads the entry afresh rather than using the one from the time of the request. A refused reply
// keeps list, page and has_more and lowers both flags, without which further load-mores would be
// refused.
bool BillListsGroup::applyPartyPage(const ApiReply &reply, const PartyKey &key,
                                    const BillListQuery &query, qint64 page) {
    PartyBillPage entry = partyPageOrEmpty(key);
    if (!reply.isTrue("status")) {
        entry.is_loading = false;
        entry.is_loading_more = false;
        storePartyPage(key, std::move(entry));
        return false;
    }
    const BillsJson &data = billsMember(reply.json, "data");
    const QStringList wantedList = billListTypeParts(query.bill_type);
    const QSet<QString> wanted(wantedList.cbegin(), wantedList.cend());

    QList<PartyBillRow> list =
        query.loadMore ? entry.list.value_or(QList<PartyBillRow>()) : QList<PartyBillRow>();
    // A reference into the hash, so the ids added below are kept for the next page.
    ListedIds &known = m_partyListedIds[key.seqKey()];
    QSet<PartyBillId> &listed = known.ids;
    if (!query.loadMore) {
        listed.clear();
    } else if (known.list != list.constData() || known.size != list.size()) {
        // Not the list the ids were read from (a first load-more, or the list replaced).
        listed.clear();
        listed.reserve(list.size());
        for (const PartyBillRow &row : std::as_const(list)) {
            listed.insert(row->key());
        }
    }
    int ofWantedType = 0;
    for (PartyBillRow &bill : partyBillRows(reply)) {
        if (!wanted.contains(bill->type())) {
            continue;
        }
        // Counted before the check for repeats, so a page whose wanted bills are all listed
        // already does not set off the automatic next page.
        ++ofWantedType;
        if (listed.contains(bill->key())) {
            // Only a further page drops a repeated bill. On a first page the bill is appended even
            // if its key came up before.
            if (query.loadMore) {
                continue;
            }
        } else {
            listed.insert(bill->key());
        }
        list.append(std::move(bill));
    }
    // Taken after the last append, which may have moved the storage, and before the list is moved
    // into the entry, which keeps the same storage. The next load-more can then recognise it.
    known.list = list.constData();
    known.size = list.size();
    const bool hasMore = page < billsPageCount(data);
    // Without a readable total, the number of bills listed so far stands in. It must be worked out
    // before the list is moved away below.
    const qint64 total = rules::lenientWhole(billsMember(data, "total")).value_or(list.size());
    storePartyPage(key, PartyBillPage{.list = std::move(list),
                                      .page = page,
                                      .has_more = hasMore,
                                      .total = total,
                                      .is_loading = false,
                                      .is_loading_more = false});
    // Has to follow the store above: loadPartyPage refuses a load-more while a loading flag is
    // raised or has_more is false.
    if (ofWantedType == 0 && hasMore) {
        // A page of other types only: the next one is asked for at once.
        BillListQuery next = query;
        next.callingfrom = 2;
        next.isRefresh = false;
        next.loadMore = true;
        m_services.later([this, next] { getgetbilllist(next); });
    }
    return true;
}

// callingfrom stays at its default of 1, which leads to the business-wide loader. That one reads
// the first page because loadMore is false; it does not look at isRefresh.
void BillListsGroup::refreshInvoiceList(const QString &businessId, QObject *context,
                                        Completion<bool> done) {
    BillListQuery query;
    query.business_id = businessId;
    query.isRefresh = true;
    getgetbilllist(query, context, std::move(done));
}

// Calls next exactly once, whichever way the chain ends: no pages left to spend, no stored entry,
// no further page, or a load that answered false. Each page read calls this method again with left
// one lower.
void BillListsGroup::loadMoreUntilDone(const QString &billType, qint64 partyId, int left,
                                       std::function<void()> next) {
    const auto entry = partyBillPage(QString::number(partyId), billTypeName(billType));
    if (left <= 0 || !entry || entry->has_more != true) {
        next();
        return;
    }
    BillListQuery query;
    query.callingfrom = 2;
    query.partyid = partyId;
    query.bill_type = billType;
    query.loadMore = true;
    getgetbilllist(query, nullptr, Completion<bool>([this, billType, partyId, left, next](bool ok) {
                       if (!ok) {
                           next();
                           return;
                       }
                       loadMoreUntilDone(billType, partyId, left - 1, next);
                   }));
}

// The step function has to outlive this call. It holds itself weakly, since a strong hold would be
// a cycle that is never freed, while each waiting callback holds it strongly and so keeps it alive
// until the last type is done.
void BillListsGroup::loadAllBills(const QString &billTypes, qint64 partyId, QObject *context,
                                  Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const QStringList parts = billListTypeParts(billTypes);
    auto allRead = std::make_shared<bool>(true);
    // Types one after another: page 1 with a refresh, then up to 50 further pages.
    auto step = std::make_shared<std::function<void(qsizetype)>>();
    *step = [this, parts, partyId, done, allRead, weak = std::weak_ptr(step)](qsizetype index) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // With no types at all this is met at index 0, and done gets true without a request.
        if (index >= parts.size()) {
            done(*allRead);
            return;
        }
        BillListQuery first;
        first.callingfrom = 2;
        first.partyid = partyId;
        first.bill_type = parts[index];
        first.isRefresh = true;
        const QString billType = parts[index];
        getgetbilllist(first, nullptr,
                       Completion<bool>([this, self, billType, partyId, index, allRead](bool read) {
                           *allRead = *allRead && read;
                           loadMoreUntilDone(billType, partyId, 50,
                                             [self, index] { (*self)(index + 1); });
                       }));
    };
    (*step)(0);
}

void BillListsGroup::getInvoiceList(const QString &businessId, QObject *context,
                                    Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const quint64 generation = m_billsGeneration;
    m_services.notify();
    FormData form;
    form.addField(QStringLiteral("bussiness_id"), businessId);
    for (const char *empty : {"bill_status", "payment_mode", "form_date", "to_date", "search"}) {
        form.addField(QString::fromLatin1(empty), QString());
    }
    m_services.sendForm(
        QStringLiteral("invoicelist Api"), context, HttpMethod::post, form,
        QStringLiteral("bussiness/invoice_list"), [this, generation, done](const ApiReply &reply) {
            if (generation != m_billsGeneration) {
                done(false);  // the list of the business before
                return;
            }
            bool ok = false;
            // An empty reply leaves the old list in place and shows no message; done gets false.
            if (reply.isEmptyText()) {
                // nothing to apply
            } else if (reply.isTrue("status")) {
                // The stored model and list are replaced only after the whole reply has been read,
                // so an unreadable one leaves the former list standing.
                if (auto model = InvoiceList::fromJson(reply.json)) {
                    m_invoiceListModel = std::move(model).value();
                    m_invoiceList = m_invoiceListModel->data;
                    ok = true;
                } else {
                    qCWarning(lcBillLists).noquote()
                        << "invoicelist reply not read:" << model.error().text();
                }
            } else if (const auto message = BusinessServices::textOf(reply, "message")) {
                m_services.toast(*message);
            }
            m_services.notify();
            done(ok);
        });
}

}  // namespace business
