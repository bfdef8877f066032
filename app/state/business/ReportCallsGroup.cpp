/*
 * Fetches the report figures and bill entries of the selected business and keeps the newest
 * answers for the screens to read. A request takes a ticket, raises its loading flag, notifies and
 * is sent; its reply checks the ticket, stores what came, lowers the flag, notifies and completes.
 * A reply whose ticket is no longer the latest leaves the state alone and completes with false. A
 * summary is one record replaced whole, while the entries of a kind grow page by page from the
 * last page stored. Leaving the business outdates the tickets first and then empties the state.
 */
#include "state/business/ReportCallsGroup.h"

#include <QLoggingCategory>

#include <utility>

#include "engine/LogCategory.h"
#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"

TANDIRO_LOGGING_CATEGORY(lcReportCalls, "tandiro.business.reports")

namespace business {

namespace {

using ReportsJson = nlohmann::ordered_json;

// The name goes into the request tag. There is no default label, so a compiler with switch
// warnings can point out a kind added later; until it has its own case it would be named
// purchaseReturn.
QString entryKindName(ReportEntryKind kind) {
    switch (kind) {
        case ReportEntryKind::sale:
            return QStringLiteral("sale");
        case ReportEntryKind::saleReturn:
            return QStringLiteral("saleReturn");
        case ReportEntryKind::purchase:
            return QStringLiteral("purchase");
        case ReportEntryKind::purchaseReturn:
            break;
    }
    return QStringLiteral("purchaseReturn");
}

// Falls through to the purchase return path in the same way as entryKindName, so a new kind needs
// a case in both.
QString entriesPath(ReportEntryKind kind) {
    switch (kind) {
        case ReportEntryKind::sale:
            return QStringLiteral("bills/sale/entries");
        case ReportEntryKind::saleReturn:
            return QStringLiteral("bills/salereturn/entries");
        case ReportEntryKind::purchase:
            return QStringLiteral("bills/purchase/entries");
        case ReportEntryKind::purchaseReturn:
            break;
    }
    return QStringLiteral("bills/purchasereturn/entries");
}

// One page of entries: the rows of the first list under "data" and its page count.
struct EntriesPage {
    QList<ReportEntry> rows;
    qint64 pages = 1;
    // The list these rows replace: freed with the reply, off the UI thread for a large one.
    mutable QList<ReportEntry> replaced;
};

// Parses without touching the group, since it may run off the UI thread. A reply without a usable
// "data" object gives no rows and one page.
EntriesPage readEntriesPage(const ReportsJson &json) {
    EntriesPage page;
    // A static empty object lets data refer to either side of the choice below; a temporary there
    // would force a copy of the whole reply data.
    static const ReportsJson noData = ReportsJson::object();
    const auto dataIt = json.find("data");
    const ReportsJson &data = dataIt != json.end() && dataIt->is_object() ? *dataIt : noData;
    // The list is found by its type, not its key. ordered_json keeps the order of the reply, so
    // the first array is the first one the server wrote, and later arrays are ignored.
    for (const auto &[key, value] : data.items()) {
        if (value.is_array()) {
            page.rows.reserve(qsizetype(value.size()));
            for (const ReportsJson &row : value) {
                page.rows.append(ReportEntry::fromJson(row));
            }
            break;
        }
    }
    // Without a readable page count the answer counts as the only page, so scrolling stops after
    // it instead of asking on for ever.
    const auto pagination = data.find("pagination");
    if (pagination != data.end() && pagination->is_object()) {
        page.pages =
            rules::lenientWhole(pagination->value("totalPages", ReportsJson())).value_or(1);
    }
    return page;
}

// Such a reply ends the load quietly: the callers store nothing and show no toast, but still lower
// the flag and complete with false.
bool reportsNothingCame(const ApiReply &reply) {
    return reply.kind == ApiReply::Kind::Absent || reply.isEmptyText();
}

}  // namespace

// The filters are copied over the business id, so a filter with the same key would win. Filters
// that are not an object, such as null, leave only the business id in the query.
ReportsJson ReportCallsGroup::periodQuery(const ReportsJson &filters) const {
    ReportsJson query{{"business_id", BusinessServices::utf8(m_owner.selectedBusinessId())}};
    if (filters.is_object()) {
        for (const auto &[key, value] : filters.items()) {
            query[key] = value;
        }
    }
    return query;
}

// Shared course of the four summaries. The flag, record, filters and sequence come in as
// references to members and are held by the reply handler, so they must be fields of this group,
// never locals of a caller, and the group must still exist when the reply is handled.
template <class Model>
void ReportCallsGroup::loadSummary(const QString &tag, const QString &path, bool clearFirst,
                                   bool &loading, std::optional<Model> &record,
                                   ReportsJson &storedFilters, RequestSequence &sequence,
                                   const ReportsJson &filters, QObject *context,
                                   Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // Taken before sending, so any request of this report still under way is outdated from here
    // on.
    const RequestSequence::Ticket ticket = sequence.next();
    loading = true;
    // Clearing before the notification makes the screen drop the old figures at once, together
    // with showing the load.
    if (clearFirst) {
        record.reset();
    }
    m_services.notify();
    m_services.send(tag, HttpMethod::get, periodQuery(filters), path,
                    [this, tag, &loading, &record, &storedFilters, &sequence, ticket, filters,
                     done](const ApiReply &reply) {
                        // The flag is left raised here because it now belongs to the newer
                        // request; lowering it would end the loading display too early.
                        if (!sequence.isLatest(ticket)) {
                            done(false);  // an earlier period's late reply
                            return;
                        }
                        bool ok = false;
                        if (reportsNothingCame(reply)) {
                            // nothing to apply
                        } else if (reply.isTrue("success") || reply.isTrue("status")) {
                            // The record and its filters change together and only after a
                            // successful parse, so a failed load never labels old figures with a
                            // new period.
                            if (auto model = Model::fromJson(reply.json)) {
                                record = std::move(model).value();
                                storedFilters = filters;
                                ok = true;
                            } else {
                                // The log takes the first word of the tag: "sale_report Api" gives
                                // "sale_report API parse error: ...". The user gets no toast for
                                // this case.
                                qCWarning(lcReportCalls).noquote()
                                    << tag.section(QLatin1Char(' '), 0, 0) +
                                           " API parse error: " + model.error().text();
                            }
                        } else {
                            m_services.toast(BusinessServices::textOr(
                                reply, "message", QStringLiteral("Something went wrong")));
                        }
                        // Lowered before notifying and completing, so listeners and the callback
                        // both find the load finished.
                        loading = false;
                        m_services.notify();
                        done(ok);
                    });
}

// The state passed on must all belong to the same report. With a sequence shared between two
// reports, loading one would discard the reply of the other.
void ReportCallsGroup::GetSaleReport(const ReportsJson &filters, QObject *context,
                                     Completion<bool> done) {
    loadSummary(QStringLiteral("sale_report Api"), QStringLiteral("bills/salereport"), true,
                m_saleReportLoading, m_saleReport, m_saleReportFilters, m_saleReportRequests,
                filters, context, std::move(done));
}

void ReportCallsGroup::GetPurchaseReport(const ReportsJson &filters, QObject *context,
                                         Completion<bool> done) {
    // With false here, a failed or unreadable reply also leaves the earlier record in place, still
    // matched with its own filters.
    loadSummary(QStringLiteral("purchase_report Api"), QStringLiteral("bills/purchase/report"),
                false, m_purchaseReportLoading, m_purchaseReport, m_purchaseReportFilters,
                m_purchaseReportRequests, filters, context, std::move(done));
}

void ReportCallsGroup::GetSaleReturnReport(const ReportsJson &filters, QObject *context,
                                           Completion<bool> done) {
    loadSummary(QStringLiteral("salereturn_report Api"), QStringLiteral("bills/salereturn/report"),
                true, m_saleReturnReportLoading, m_saleReturnReport, m_saleReturnReportFilters,
                m_saleReturnReportRequests, filters, context, std::move(done));
}

void ReportCallsGroup::GetPurchaseReturnReport(const ReportsJson &filters, QObject *context,
                                               Completion<bool> done) {
    loadSummary(QStringLiteral("purchasereturn_report Api"),
                QStringLiteral("bills/purchasereturn/report"), true, m_purchaseReturnReportLoading,
                m_purchaseReturnReport, m_purchaseReturnReportFilters,
                m_purchaseReturnReportRequests, filters, context, std::move(done));
}

// Looks up without inserting. The static null value gives the returned reference something lasting
// to refer to when the kind has no stored page.
const ReportsJson &ReportCallsGroup::entriesFilters(ReportEntryKind kind) const {
    static const ReportsJson none;
    const auto it = m_reportEntriesFilters.find(kind);
    return it == m_reportEntriesFilters.end() ? none : it->second;
}

quint64 ReportCallsGroup::entriesStored(ReportEntryKind kind) const {
    const auto it = m_reportEntriesStored.find(kind);
    return it == m_reportEntriesStored.end() ? 0 : it->second;
}

// try_emplace leaves an existing state as it is. The reference stays valid while other kinds are
// added to the map, but not past leaveReports, which clears it.
const ReportEntriesState &ReportCallsGroup::entriesFor(ReportEntryKind kind) {
    return m_reportEntries.try_emplace(kind).first->second;
}

void ReportCallsGroup::getReportEntries(const std::optional<QString> &contactNumber,
                                        const ReportsJson &filters, ReportEntryKind kind,
                                        bool loadMore, const std::optional<QString> &partyName,
                                        QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // Makes the state if needed; the lookup after it gives the writable reference that entriesFor
    // does not.
    entriesFor(kind);
    ReportEntriesState &state = m_reportEntries[kind];
    // Only a next page can be refused. Page 1 goes out even during a load and outdates it, so a
    // changed period or party need not wait.
    if (loadMore && (state.loading || !state.hasMore)) {
        m_services.later([done] { done(false); });
        return;
    }
    RequestSequence &sequence = m_reportEntriesRequestIds[kind];
    const RequestSequence::Ticket ticket = sequence.next();
    // With page 3 stored, loadMore asks for 4. The stored number moves only when a page is
    // applied, so after a failure the next attempt asks for 4 again.
    const qint64 page = loadMore ? state.page + 1 : 1;
    state.loading = true;
    m_services.notify();

    ReportsJson query = periodQuery(filters);
    // Set after the period filters are merged, so a filter cannot replace the paging values.
    query["page"] = page;
    query["limit"] = 20;
    // An absent or empty name is left out of the query rather than sent as an empty value.
    if (partyName && !partyName->isEmpty()) {
        query["party_name"] = BusinessServices::utf8(*partyName);
    }
    if (contactNumber && !contactNumber->isEmpty()) {
        query["contact_number"] = BusinessServices::utf8(*contactNumber);
    }
    // A month of entries may be thousands of rows: they are read where the reply is
    // decoded, off the UI thread for a large one.
    const auto reader = [](ApiReply &reply) {
        // Other replies are not parsed here; their read pointer is not set, and the handler below
        // decides what to do with them.
        if (reply.isObject() && reply.isTrue("status")) {
            reply.read = std::make_shared<const EntriesPage>(readEntriesPage(reply.json));
        }
    };
    m_services.sendReading(
        entryKindName(kind) + QStringLiteral("_entries Api"), HttpMethod::get, query,
        entriesPath(kind), reader,
        [this, kind, ticket, page, loadMore, filters, done](const ApiReply &reply) {
            // State is looked up again by kind, as leaveReports may have destroyed the one seen
            // when sending. Its sequence survives and rejects the ticket before the state is
            // touched.
            if (!m_reportEntriesRequestIds[kind].isLatest(ticket)) {
                done(false);  // a newer request of this kind owns the list and its flag
                return;
            }
            ReportEntriesState &now = m_reportEntries[kind];
            bool applied = false;
            if (reportsNothingCame(reply)) {
                // nothing to apply
            } else if (!reply.isTrue("status")) {
                m_services.toast(BusinessServices::textOr(
                    reply, "message", QStringLiteral("Failed to load entries")));
            } else {
                // The cast relies on the reader above having stored an EntriesPage; change both
                // together.
                const auto *read = static_cast<const EntriesPage *>(reply.read.get());
                // Without a page from the reader the rows are parsed here, on the handler's
                // thread.
                EntriesPage here = read != nullptr ? EntriesPage{} : readEntriesPage(reply.json);
                const EntriesPage &got = read != nullptr ? *read : here;
                // A next page is added behind the rows already held. Page 1 replaces them, which
                // is why the old rows stay visible until its reply arrives.
                if (loadMore) {
                    now.entries.append(got.rows);
                } else {
                    // Works on a const page because replaced is mutable. QList shares its data, so
                    // taking rows copies no entries at this point.
                    got.replaced = std::exchange(now.entries, got.rows);
                }
                now.page = page;
                // Page 2 of 3 leaves more to load; page 3 of 3 does not, and later loadMore calls
                // are then refused.
                now.hasMore = page < got.pages;
                m_reportEntriesFilters[kind] = filters;
                ++m_reportEntriesStored[kind];
                applied = true;
            }
            // Reached after failures too, so a refused answer does not block the next loadMore.
            now.loading = false;
            m_services.notify();
            done(applied);
        });
}

// Sends no notification itself; callers that need a redraw must cause it.
void ReportCallsGroup::leaveReports() {
    for (RequestSequence *sequence :
         {&m_saleReportRequests, &m_purchaseReportRequests, &m_saleReturnReportRequests,
          &m_purchaseReturnReportRequests}) {
        sequence->next();
    }
    // Advanced, never forgotten: a sequence started again would take an old ticket.
    for (auto &entry : m_reportEntriesRequestIds) {
        entry.second.next();
    }
    // Lowered here because the outdated replies return before they reach the flags.
    m_saleReportLoading = false;
    m_purchaseReportLoading = false;
    m_saleReturnReportLoading = false;
    m_purchaseReturnReportLoading = false;
    m_saleReport.reset();
    m_purchaseReport.reset();
    m_saleReturnReport.reset();
    m_purchaseReturnReport.reset();
    m_saleReportFilters = Json();
    m_purchaseReportFilters = Json();
    m_saleReturnReportFilters = Json();
    m_purchaseReturnReportFilters = Json();
    // The loading flags of the entries go with their states, so a later load starts afresh at page
    // 1.
    m_reportEntries.clear();
    m_reportEntriesFilters.clear();
    // Raised rather than reset, so a screen comparing counts sees the emptied list as a change: 3
    // becomes 4, whereas starting again at 0 could later repeat a count already drawn.
    for (auto &entry : m_reportEntriesStored) {
        ++entry.second;
    }
}

}  // namespace business
