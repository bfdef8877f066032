/*
 * Fetches the bills waiting for settlement page by page and keeps them in m_settlementBills, with
 * the paging state in m_settlementPagination. A refresh and a load of further pages both go
 * through one method, whose flag decides whether the reply replaces the held list or is added to
 * it. Each of the two has its own loading flag, which turns away a second request of the same kind
 * while the first is under way. The helpers for the loading screen and for reloading the bill list
 * are methods of the same provider.
 */
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "engine/LogCategory.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"

TANDIRO_LOGGING_CATEGORY(lcSettlement, "tandiro.restaurant.settlement")

// The restaurant state's part in settling bills: the paged list of the bills waiting for
// settlement. The settle requests are with the other changes (RestaurantWrites.cpp).

namespace {

using SettleJson = nlohmann::ordered_json;

void settlementSnack(QObject *context, const QString &text) {
    presentNotice({Notice::Kind::SnackBar, text, QString(), context});
}

// The fallback is used when the reply is not an object or its message is missing, not a text, or
// empty, so the user is not shown a blank notice.
QString settlementMessageOr(const ApiReply &reply, const QString &fallback) {
    if (!reply.isObject()) {
        return fallback;
    }
    const auto it = reply.json.find("message");
    if (it == reply.json.end() || !it->is_string() || it->get<std::string>().empty()) {
        return fallback;
    }
    return QString::fromStdString(it->get<std::string>());
}

AddBusinesProvider *settlementBusiness() {
    return appContainer().read(addBusinesProvider);
}

}  // namespace

// The result can be called without a check: with no showLoading hook, or a hook that returns
// nothing to call, it is a function that does nothing.
std::function<void()> RestaurantProvider::openLoading(QObject *context) const {
    if (!m_screens.showLoading) {
        return [] {};
    }
    std::function<void()> close = m_screens.showLoading(context);
    return close ? close : [] {};
}

void RestaurantProvider::reloadBillList() const {
    AddBusinesProvider *business = settlementBusiness();
    business->refreshInvoiceList(business->selectedBusinessId());
}

void RestaurantProvider::SettlementPendingList(QObject *context, bool loadMore,
                                               Completion<bool> done) {
    SettlementPagination &paging = m_settlementPagination;
    int page = 1;
    if (loadMore) {
        // On page 3 of 3 there is nothing further to load, so the call ends with false and sends
        // no request.
        if (paging.isLoadingMore || paging.currentPage >= paging.lastPage) {
            // The refusal is queued, so the caller hears it after this call has returned, as it
            // would with a server reply.
            QMetaObject::invokeMethod(
                this, [done] { done(false); }, Qt::QueuedConnection);
            return;
        }
        paging.isLoadingMore = true;
        page = paging.currentPage + 1;
    } else {
        if (paging.isLoading) {
            QMetaObject::invokeMethod(
                this, [done] { done(false); }, Qt::QueuedConnection);
            return;
        }
        paging.isLoading = true;
    }
    Q_EMIT changed();

    const QPointer<QObject> screen(context);
    const SettleJson params{
        {"page", QString::number(page).toStdString()},
        {"business_id", settlementBusiness()->selectedBusinessId().toStdString()}};
    auto reply = [this, screen, page, loadMore, generation = m_generation,
                  done](const ApiReply &answer) {
        // The generation was copied when the request was sent. If it has moved on since, the reply
        // touches neither the list nor the paging flags, which by now belong to other data.
        if (generation != m_generation) {
            done(false);  // the bills of a business left
            return;
        }
        bool applied = false;
        if (!answer.isTrue("status")) {
            settlementSnack(
                screen.data(),
                settlementMessageOr(answer, QStringLiteral("Failed to load settlements")));
        } else if (auto read = SettlementListModel::fromJson(answer.json); !read) {
            qCWarning(lcSettlement).noquote() << "pending list not read:" << read.errorText();
            settlementSnack(screen.data(),
                            QStringLiteral("SettlementPendingList Something went wrong"));
        } else {
            const SettlementData data = read.value().data.value_or(SettlementData{});
            // A reply without a page number is taken as the page asked for, and one without a page
            // count as a single page, which stops further loading.
            m_settlementPagination.currentPage = int(data.page.value_or(page));
            m_settlementPagination.lastPage = int(data.totalPages.value_or(1));
            if (!loadMore) {
                m_settlementBills = data.bills;
            } else {
                // Pages can overlap when bills are added between two requests. With bills 5 and 6
                // held and 6 and 7 arriving, only 7 is appended. Bills without an id cannot be
                // compared, so they are appended as they come.
                QSet<qint64> listed;
                listed.reserve(m_settlementBills.size());
                for (const SettlementBill &bill : std::as_const(m_settlementBills)) {
                    if (bill.id) {
                        listed.insert(*bill.id);
                    }
                }
                for (const SettlementBill &bill : data.bills) {
                    if (!bill.id || !listed.contains(*bill.id)) {
                        m_settlementBills.append(bill);
                        if (bill.id) {
                            listed.insert(*bill.id);
                        }
                    }
                }
            }
            applied = true;
        }
        // Both flags are cleared after a failed or unreadable reply too, or the next load would be
        // refused.
        m_settlementPagination.isLoading = false;
        m_settlementPagination.isLoadingMore = false;
        Q_EMIT changed();
        done(applied);
    };
    Api::request(QStringLiteral("SettlementPendingList Api"), HttpMethod::get,
                 ApiHandler(this, std::move(reply)), params,
                 QStringLiteral("bills/pending-settlement"));
}

void RestaurantProvider::refreshSettlements(QObject *context, Completion<bool> done) {
    m_settlementPagination.reset();
    SettlementPendingList(context, false, std::move(done));
}

void RestaurantProvider::loadMoreSettlements(QObject *context, Completion<bool> done) {
    SettlementPendingList(context, true, std::move(done));
}
