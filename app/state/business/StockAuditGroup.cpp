#include "state/business/StockAuditGroup.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include "engine/LogCategory.h"
#include "state/AddBusinesProvider.h"

TANDIRO_LOGGING_CATEGORY(lcStockAudit, "tandiro.business.audit")

namespace business {

namespace {

using AuditJson = nlohmann::ordered_json;

// One paged audit list (reasons or log) as its fields, so that both read alike.
template <class Model, class Item>
struct AuditPages {
    QList<Item> &items;
    std::optional<Model> &model;
    qint64 &page;
    bool &hasMore;
    bool &loading;
    bool &loadingMore;
    RequestSequence &seq;
};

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
    if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
        return false;
    }
    if (!reply.isTrue("success")) {
        refused();
        return false;
    }
    auto read = Model::fromJson(reply.json);
    if (!read) {
        qCWarning(lcStockAudit).noquote() << what << "reply not read:" << read.error().text();
        return false;
    }
    list.model = std::move(read).value();
    const QList<Item> items = list.model->data ? list.model->data->data : QList<Item>();
    const qint64 totalPages =
        list.model->data && list.model->data->totalPages ? *list.model->data->totalPages : 1;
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
    list.page = asked;
    list.hasMore = asked < totalPages;
    return true;
}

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
                        m_auditReasonsLoading = false;
                        m_auditReasonsLoadingMore = false;
                        m_services.notify();
                        done(applied);
                    });
}

void StockAuditGroup::loadAllAuditReasons(QObject *context, Completion<> fn) {
    const Completion<> done(context, std::move(fn));
    getAuditReasons(false, nullptr,
                    Completion<bool>([this, done](bool) { moreReasons(kMoreReasonPages, done); }));
}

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

void StockAuditGroup::settleStockAudit(const QString &actualQty, QObject *context,
                                       const QString &note, qint64 reasonId, qint64 stockId,
                                       Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    if (m_auditSettling) {
        m_services.later([done] { done(false); });
        return;
    }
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
    const QPointer<QObject> screen(context);
    m_services.sendForm(
        QStringLiteral("stock_audit_settle Api"), context, HttpMethod::post, form,
        QStringLiteral("product/stock-audit/settle"),
        [this, screen, actualQty, stockId, closeLoading, done](const ApiReply &reply) {
            bool settled = false;
            if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
                // nothing to apply
            } else {
                const QString message = BusinessServices::textOr(reply, "message", {});
                if (!reply.isTrue("success")) {
                    m_services.snackBar(
                        screen.data(),
                        message.isEmpty() ? QStringLiteral("Failed to settle stock") : message);
                } else {
                    settled = true;
                    // Shown at once, before any reload; both lists hold the same rows.
                    for (const QList<StockRow> *rows :
                         {&m_owner.displayedStockList(), &m_owner.stockList()}) {
                        for (const StockRow &row : *rows) {
                            if (row->stock_id == stockId) {
                                row->qty_on_hand = actualQty;
                            }
                        }
                    }
                    m_services.snackBar(screen.data(), message);
                }
            }
            closeLoading();
            m_auditSettling = false;
            m_services.notify();
            if (settled) {
                getAuditSummary();
                getAuditLogs();
            }
            done(settled);
        });
}

void StockAuditGroup::leaveStockAudit() {
    m_auditLogsSeq.next();
    m_auditSummary.reset();
    m_auditLogs.clear();
    m_auditLogModel.reset();
    m_auditLogsPage = 1;
    m_auditLogsHasMore = true;
    m_auditLogsLoading = false;
    m_auditLogsLoadingMore = false;
    m_auditLogSearch.clear();
    m_auditSettling = false;
}

}  // namespace business
