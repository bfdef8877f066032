/*
 * Pages the adjustment reasons and the audit log through shared templates, reads the summary, and
 * posts a settlement whose outcome is looked up in the log when no answer comes back. A page
 * request takes a ticket from its list's sequence, sets that list's loading flags and notifies;
 * its reply is dropped unless the ticket is still the latest. A settlement is a chain of
 * callbacks: read the newest log id, post the form, then finish, or, without an answer, store the
 * count in m_unsettledAudit and search the log for it. The summary and the closing step of a
 * settlement compare the scope generation instead of a ticket.
 */
#include "state/business/StockAuditGroup.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include "engine/LogCategory.h"
#include "models/rules/Decimal.h"
#include "state/AddBusinesProvider.h"

TANDIRO_LOGGING_CATEGORY(lcStockAudit, "tandiro.business.audit")

namespace business {

namespace {

using AuditJson = nlohmann::ordered_json;

// A count whose reply said nothing: said, then settled from the audit log.
const QString kAuditUnknown =
    QStringLiteral("No answer from the server: checking whether the stock was settled...");
const QString kAuditChecking =
    QStringLiteral("Checking whether the last count was settled before sending it again...");
const QString kAuditLanded = QStringLiteral("The stock was settled.");
const QString kAuditNotLanded =
    QStringLiteral("The stock was not settled. Press Settle to send it again.");
const QString kAuditStillUnknown = QStringLiteral(
    "Whether the stock was settled is not known yet. Check the connection: Settle checks "
    "again before it sends anything.");

// One paged audit list (reasons or log) as its fields, so that both read alike.
template <class Model, class Item>
struct AuditPages {
    // The fields are references to the group's own members, so a copy captured by a reply callback
    // still writes to the live lists. Such a copy is valid only as long as the group exists.
    QList<Item> &items;
    std::optional<Model> &model;
    qint64 &page;
    bool &hasMore;
    bool &loading;
    bool &loadingMore;
    RequestSequence &seq;
};

// Lets the compiler deduce Model and Item from the arguments. The braces bind by position and
// three of the fields are bool references, so swapping two of them would still compile: keep the
// order equal to the struct's.
template <class Model, class Item>
AuditPages<Model, Item> auditPagesOf(QList<Item> &items, std::optional<Model> &model, qint64 &page,
                                     bool &hasMore, bool &loading, bool &loadingMore,
                                     RequestSequence &seq) {
    return {items, model, page, hasMore, loading, loadingMore, seq};
}

// Applies one page of the reply; true when it was applied. A refusal shows its message.
template <class Model, class Item>
bool applyAuditPage(const AuditPages<Model, Item> &list, const ApiReply &reply, bool loadMore,
                    qint64 asked, const std::function<void()> &refused, const char *what) {
    // Nothing came to apply: items and page number stay as they were and no message is shown. The
    // caller still clears the loading flags.
    if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
        return false;
    }
    if (!reply.isTrue("success")) {
        refused();
        return false;
    }
    // Parsed before any field is written, so an unreadable reply is only logged and the list keeps
    // its earlier items.
    auto read = Model::fromJson(reply.json);
    if (!read) {
        qCWarning(lcStockAudit).noquote() << what << "reply not read:" << read.error().text();
        return false;
    }
    list.model = std::move(read).value();
    // A reply without data counts as an empty page 1 of 1: a first page then empties the list and
    // sets hasMore to false.
    const QList<Item> items = list.model->data ? list.model->data->data : QList<Item>();
    const qint64 totalPages =
        list.model->data && list.model->data->totalPages ? *list.model->data->totalPages : 1;
    // Entries can shift between pages while the user scrolls, so a further page may repeat some.
    // With ids 5, 4, 3 held, a page of 3, 2 appends only 2. An item without an id cannot be
    // compared and is appended.
    if (loadMore) {
        QSet<qint64> held;
        held.reserve(list.items.size());
        for (const Item &item : std::as_const(list.items)) {
            if (item.id) {
                held.insert(*item.id);
            }
        }
        for (const Item &item : items) {
            if (!item.id || !held.contains(*item.id)) {
                list.items.append(item);
                if (item.id) {
                    held.insert(*item.id);
                }
            }
        }
    } else {
        list.items = items;
    }
    // The page number moves only once a page was applied, so a load-more that failed asks for the
    // same page next time. Page 2 of 3 leaves hasMore true, page 3 of 3 makes it false.
    list.page = asked;
    list.hasMore = asked < totalPages;
    return true;
}

// A first page does not clear the items: the old ones stay visible until the reply replaces them.
// Setting hasMore again lets load-mores resume after a list that had been read to its end.
template <class Model, class Item>
void startAuditPage(const AuditPages<Model, Item> &list, bool loadMore) {
    if (loadMore) {
        list.loadingMore = true;
    } else {
        list.loading = true;
        list.hasMore = true;
    }
}

template <class Model, class Item>
bool refusesLoadMore(const AuditPages<Model, Item> &list) {
    // Applies to load-mores only. A first page is not held back by a running request; its newer
    // ticket outdates that one.
    return list.loading || list.loadingMore || !list.hasMore;
}

}  // namespace

void StockAuditGroup::getAuditReasons(bool loadMore, QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const auto list =
        auditPagesOf(m_auditReasons, m_auditReasonModel, m_auditReasonsPage, m_auditReasonsHasMore,
                     m_auditReasonsLoading, m_auditReasonsLoadingMore, m_auditReasonsSeq);
    if (loadMore && refusesLoadMore(list)) {
        m_services.later([done] { done(false); });
        return;
    }
    // Taken after the refusal above, so a refused load-more does not outdate the request that is
    // still running.
    const RequestSequence::Ticket ticket = m_auditReasonsSeq.next();
    const qint64 asked = loadMore ? m_auditReasonsPage + 1 : 1;
    startAuditPage(list, loadMore);
    m_services.notify();
    AuditJson params = AuditJson::object();
    params["page"] = asked;
    params["limit"] = kAuditPageSize;
    m_services.send(QStringLiteral("stock_audit_reasons Api"), HttpMethod::get, params,
                    QStringLiteral("product/stock-audit/reasons"),
                    [this, list, loadMore, asked, ticket, done](const ApiReply &reply) {
                        // A newer request has taken over. The flags and the list belong to it now,
                        // so this reply only answers its own caller.
                        if (!m_auditReasonsSeq.isLatest(ticket)) {
                            done(false);
                            return;
                        }
                        const bool applied = applyAuditPage(
                            list, reply, loadMore, asked,
                            [this, &reply] {
                                m_services.toast(BusinessServices::textOr(
                                    reply, "message", QStringLiteral("Failed to load reasons")));
                            },
                            "reasons");
                        // Both flags are cleared, because a first page may have overtaken a
                        // load-more whose own reply returned early above. They must be cleared
                        // before done: moreReasons asks for the next page from inside that
                        // callback and would otherwise be refused.
                        m_auditReasonsLoading = false;
                        m_auditReasonsLoadingMore = false;
                        m_services.notify();
                        done(applied);
                    });
}

void StockAuditGroup::loadAllAuditReasons(QObject *context, Completion<> fn) {
    const Completion<> done(context, std::move(fn));
    // The caller's context is bound to the final done only; the page loads in between are given
    // none.
    getAuditReasons(false, nullptr,
                    Completion<bool>([this, done](bool) { moreReasons(kMoreReasonPages, done); }));
}

// Calls itself from each reply, so pages are requested one at a time. left counts the load-mores
// still allowed: starting from 20, with 20 entries a page, at most 21 pages or 420 reasons are
// read. A page that was not applied ends the chain early, and done is still called.
void StockAuditGroup::moreReasons(int left, Completion<> done) {
    if (left <= 0 || !m_auditReasonsHasMore) {
        done();
        return;
    }
    getAuditReasons(true, nullptr, Completion<bool>([this, left, done](bool applied) {
                        if (!applied) {
                            done();
                            return;
                        }
                        moreReasons(left - 1, done);
                    }));
}

void StockAuditGroup::getAuditLogs(bool loadMore, const std::optional<QString> &search,
                                   QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const auto list =
        auditPagesOf(m_auditLogs, m_auditLogModel, m_auditLogsPage, m_auditLogsHasMore,
                     m_auditLogsLoading, m_auditLogsLoadingMore, m_auditLogsSeq);
    if (loadMore && refusesLoadMore(list)) {
        m_services.later([done] { done(false); });
        return;
    }
    const RequestSequence::Ticket ticket = m_auditLogsSeq.next();
    const qint64 asked = loadMore ? m_auditLogsPage + 1 : 1;
    // No search given means an empty one, so a plain first page also drops the filter of the
    // previous load.
    if (!loadMore) {
        m_auditLogSearch = search.value_or(QString()).trimmed();
    }
    startAuditPage(list, loadMore);
    m_services.notify();
    AuditJson params = AuditJson::object();
    params["shop_id"] = BusinessServices::utf8(m_owner.selectedBusinessId());
    params["page"] = asked;
    params["limit"] = kAuditPageSize;
    if (!m_auditLogSearch.isEmpty()) {
        params["search"] = BusinessServices::utf8(m_auditLogSearch);
    }
    m_services.send(QStringLiteral("stock_audit_logs Api"), HttpMethod::get, params,
                    QStringLiteral("product/stock-audit/logs"),
                    [this, list, loadMore, asked, ticket, done](const ApiReply &reply) {
                        // Also true after leaveStockAudit, which takes a ticket of its own, so
                        // entries of the business left do not reach the emptied list.
                        if (!m_auditLogsSeq.isLatest(ticket)) {
                            done(false);
                            return;
                        }
                        const bool applied = applyAuditPage(
                            list, reply, loadMore, asked,
                            [this, &reply] {
                                m_services.toast(BusinessServices::textOr(
                                    reply, "message", QStringLiteral("Failed to load audit log")));
                            },
                            "audit log");
                        m_auditLogsLoading = false;
                        m_auditLogsLoadingMore = false;
                        m_services.notify();
                        done(applied);
                    });
}

// Has no loading flag. A refused, empty or unreadable reply keeps the summary already shown; the
// scope captured at sending keeps figures of one business from appearing under the next.
void StockAuditGroup::getAuditSummary(QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_services.notify();
    AuditJson params = AuditJson::object();
    params["shop_id"] = BusinessServices::utf8(m_owner.selectedBusinessId());
    m_services.send(QStringLiteral("stock_audit_summary Api"), HttpMethod::get, params,
                    QStringLiteral("product/stock-audit/summary"),
                    [this, scope = m_services.scopeGeneration(), done](const ApiReply &reply) {
                        if (!m_services.inScope(scope)) {
                            done(false);  // the business left
                            return;
                        }
                        bool applied = false;
                        if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
                            // nothing to apply
                        } else if (!reply.isTrue("success")) {
                            m_services.toast(BusinessServices::textOr(
                                reply, "message", QStringLiteral("Failed to load summary")));
                        } else if (auto read = StockAuditSummaryModle::fromJson(reply.json)) {
                            m_auditSummary = std::move(read).value();
                            applied = true;
                        } else {
                            qCWarning(lcStockAudit).noquote()
                                << "summary reply not read:" << read.error().text();
                        }
                        m_services.notify();
                        done(applied);
                    });
}

// Separate from getAuditLogs so that a check leaves the displayed list, its search and its ticket
// alone. The result tells two cases apart: nullopt means the log could not be read, an empty list
// means it was read and holds no entries.
void StockAuditGroup::readNewestLogs(Completion<std::optional<QList<StockLogDatum>>> done) {
    AuditJson params = AuditJson::object();
    params["shop_id"] = BusinessServices::utf8(m_owner.selectedBusinessId());
    params["page"] = 1;
    params["limit"] = kAuditPageSize;
    m_services.send(QStringLiteral("stock_audit_settle check Api"), HttpMethod::get, params,
                    QStringLiteral("product/stock-audit/logs"), [done](const ApiReply &reply) {
                        if (!reply.answered || !reply.isTrue("success")) {
                            done(std::nullopt);
                            return;
                        }
                        auto read = StockLogModel::fromJson(reply.json);
                        if (!read || !read->data) {
                            done(std::nullopt);
                            return;
                        }
                        done(read->data->data);
                    });
}

void StockAuditGroup::findUnsettledAudit(const UnsettledAudit &audit,
                                         Completion<WriteLanding> found) {
    // audit is captured by copy: the reference passed in points into m_unsettledAudit, which can
    // be reset before the reply arrives.
    readNewestLogs([audit, found](const std::optional<QList<StockLogDatum>> &logs) {
        if (!logs) {
            found(WriteLanding::unknown);
            return;
        }
        // Quantities are compared as decimals, not as text. One that does not parse, on either
        // side, matches nothing.
        const std::optional<Decimal> asked = Decimal::parse(QStringView(audit.actualQty));
        for (const StockLogDatum &log : *logs) {
            // With newestBefore 41 and a count of 5 for item 7, entry 42 for item 7 with quantity
            // 5 is a match, while the same entry under id 41 is not. If newestBefore is unset the
            // id test is dropped, and item and quantity alone decide.
            const bool newer = !audit.newestBefore || (log.id && *log.id > *audit.newestBefore);
            const std::optional<Decimal> actual =
                log.actual_qty ? Decimal::parse(QStringView(*log.actual_qty)) : std::nullopt;
            if (newer && log.stockId == audit.stockId && actual && asked && *actual == *asked) {
                found(WriteLanding::landed);
                return;
            }
        }
        // Not found means not among the entries of the one page that was read.
        found(WriteLanding::notLanded);
    });
}

void StockAuditGroup::settleStockAudit(const QString &actualQty, QObject *context,
                                       const QString &note, qint64 reasonId, qint64 stockId,
                                       Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    if (m_auditSettling) {
        m_services.later([done] { done(false); });
        return;
    }
    // Set before the first request and released in finish, so every path below has to end in
    // finish or later settlements stay refused. leaveStockAudit is the only other place that
    // clears it.
    m_auditSettling = true;
    const std::function<void()> closeLoading = m_services.openLoading(context);
    m_services.notify();
    FormData form;
    form.addField(QStringLiteral("shop_id"), m_owner.selectedBusinessId());
    form.addField(QStringLiteral("stock_id"), QString::number(stockId));
    form.addField(QStringLiteral("actual_qty"), actualQty);
    form.addField(QStringLiteral("reason_id"), QString::number(reasonId));
    if (!note.trimmed().isEmpty()) {
        form.addField(QStringLiteral("note"), note.trimmed());
    }
    // The screen can be destroyed while replies are under way; the QPointer then yields null
    // instead of a dangling pointer.
    const QPointer<QObject> screen(context);
    const quint64 scope = m_services.scopeGeneration();
    auto finish = [this, screen, actualQty, stockId, closeLoading, scope,
                   done](const ApiReply &reply) {
        // m_auditSettling is left alone here: leaveStockAudit clears it, and by now it may belong
        // to a settlement of the next business. The loading display still has to be closed.
        if (!m_services.inScope(scope)) {
            closeLoading();
            done(false);  // a count of the business left
            return;
        }
        bool settled = false;
        if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
            // nothing to apply
        } else {
            const QString message = BusinessServices::textOr(reply, "message", {});
            if (!reply.isTrue("success")) {
                m_services.snackBar(screen.data(), message.isEmpty()
                                                       ? QStringLiteral("Failed to settle stock")
                                                       : message);
            } else {
                settled = true;
                // Shown at once, before any reload; both lists hold the same rows.
                for (const QList<StockRow> *rows :
                     {&m_owner.displayedStockList(), &m_owner.stockList()}) {
                    // StockRow is a pointer, so writing through the const reference changes the
                    // shared row. The loop does not stop at the first match, since several rows
                    // may carry the same stock id.
                    for (const StockRow &row : *rows) {
                        if (row->stock_id == stockId) {
                            row->qty_on_hand = actualQty;
                        }
                    }
                }
                m_services.snackBar(screen.data(), message);
            }
        }
        // The flag is released before done, so a callback that starts another settlement at once
        // is not refused.
        closeLoading();
        m_auditSettling = false;
        m_services.notify();
        if (settled) {
            getAuditSummary();
            // Called without a search, so it reloads from page 1 and drops any filter that was
            // set.
            getAuditLogs();
        }
        done(settled);
    };
    // The count whose reply said nothing is looked for in the audit log first: there, it
    // ends as settled; not there, send (if any) sends this one.
    auto settle = [this, screen, finish](std::function<void()> send) {
        findUnsettledAudit(*m_unsettledAudit, [this, screen, finish, send](WriteLanding landing) {
            // Either definite answer closes the question. An unknown one keeps it, so that the
            // next press of Settle for the same count checks again before sending.
            if (landing != WriteLanding::unknown) {
                m_unsettledAudit.reset();
            }
            if (landing == WriteLanding::landed) {
                // The constructed reply goes through finish like one from the server, so a count
                // found in the log also updates the rows and reloads the summary and log.
                finish(ApiReply::fromJson(
                    {{"success", true}, {"message", kAuditLanded.toStdString()}}));
            } else if (landing == WriteLanding::notLanded && send) {
                send();
            } else {
                // Reached when the log could not be read, or when the count is absent from it and
                // there is nothing to send.
                finish(ApiReply::fromJson(
                    {{"success", false},
                     {"message",
                      (landing == WriteLanding::notLanded ? kAuditNotLanded : kAuditStillUnknown)
                          .toStdString()}}));
            }
        });
    };
    // send captures settle, while settle receives send as an argument; this order of definition
    // allows the two to refer to each other.
    auto send = [this, context, form, screen, actualQty, stockId, finish, settle] {
        // The newest entry of the log before the count goes out: a count whose reply is lost
        // is one logged after it.
        readNewestLogs([this, context, form, screen, actualQty, stockId, finish,
                        settle](const std::optional<QList<StockLogDatum>> &logs) {
            UnsettledAudit audit{stockId, actualQty, std::nullopt};
            // Takes the highest id without relying on the order of the entries: 41, 43, 42 gives
            // 43. If the log was not read, newestBefore stays unset and the count is sent all the
            // same.
            for (const StockLogDatum &log : logs.value_or(QList<StockLogDatum>())) {
                if (log.id && (!audit.newestBefore || *log.id > *audit.newestBefore)) {
                    audit.newestBefore = log.id;
                }
            }
            if (logs && !audit.newestBefore) {
                audit.newestBefore = 0;  // an empty log: any entry is newer
            }
            m_services.sendForm(QStringLiteral("stock_audit_settle Api"), context, HttpMethod::post,
                                form, QStringLiteral("product/stock-audit/settle"),
                                [this, screen, audit, finish, settle](const ApiReply &reply) {
                                    // A refusal is an answer too: finish shows its message and no
                                    // check follows. Only silence leaves the outcome open.
                                    if (reply.answered) {
                                        finish(reply);
                                        return;
                                    }
                                    // Must be stored before settle runs, which dereferences it.
                                    m_unsettledAudit = audit;
                                    m_services.snackBar(screen.data(), kAuditUnknown);
                                    // The empty function means a count missing from the log is not
                                    // sent again by itself; the user has to press Settle.
                                    settle({});
                                });
        });
    };
    // Item and quantity must both match. After an unanswered count of 5, another 5 for that item
    // is checked first, while a 6 is sent directly. Reason and note are not compared.
    if (m_unsettledAudit && m_unsettledAudit->stockId == stockId &&
        m_unsettledAudit->actualQty == actualQty) {
        m_services.snackBar(screen.data(), kAuditChecking);
        settle(send);
        return;
    }
    m_unsettledAudit.reset();  // another count leaves the earlier question behind
    send();
}

void StockAuditGroup::leaveStockAudit() {
    // Outdates log loads under way. Their replies then return before clearing the loading flags,
    // which is why the flags are reset here. The reasons stay, as they are requested without a
    // shop id.
    m_auditLogsSeq.next();
    m_auditSummary.reset();
    m_auditLogs.clear();
    m_auditLogModel.reset();
    m_auditLogsPage = 1;
    m_auditLogsHasMore = true;
    m_auditLogsLoading = false;
    m_auditLogsLoadingMore = false;
    m_auditLogSearch.clear();
    // finish returns early once the scope has changed, so a settlement still running would not
    // release this itself.
    m_auditSettling = false;
    m_unsettledAudit.reset();
}

}  // namespace business
