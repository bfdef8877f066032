#include <QDate>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <memory>

#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "core/gateway/FormData.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "engine/LogCategory.h"
#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"

TANDIRO_LOGGING_CATEGORY(lcSettlement, "tandiro.restaurant.settlement")

// The restaurant state's part in settling bills: the paged list of the bills waiting for
// settlement and the two settle requests.

namespace {

using SettleJson = nlohmann::ordered_json;

void settlementSnack(QObject *context, const QString &text) {
    presentNotice({Notice::Kind::SnackBar, text, QString(), context});
}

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

bool settlementAccepted(const ApiReply &reply) {
    return reply.isTrue("status") || reply.isTrue("success");
}

QString settlementToday() {
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

AddBusinesProvider *settlementBusiness() {
    return appContainer().read(addBusinesProvider);
}

}  // namespace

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
        if (paging.isLoadingMore || paging.currentPage >= paging.lastPage) {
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
    auto reply = [this, screen, page, loadMore, done](const ApiReply &answer) {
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
            m_settlementPagination.currentPage = int(data.page.value_or(page));
            m_settlementPagination.lastPage = int(data.totalPages.value_or(1));
            if (!loadMore) {
                m_settlementBills = data.bills;
            } else {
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

void RestaurantProvider::SettleBill(qint64 businessId, QObject *context, const QString &orderId,
                                    const Json &payments, Completion<bool> done) {
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    const QPointer<QObject> screen(context);
    const SettleJson params{{"business_id", businessId},
                            {"payment_date", settlementToday().toStdString()},
                            {"payments", payments}};
    auto reply = [this, screen, businessId, orderId, closeLoading, done](const ApiReply &answer) {
        const bool ok = settlementAccepted(answer);
        if (ok) {
            settlementSnack(
                screen.data(),
                settlementMessageOr(answer, QStringLiteral("Amount settled successfully")));
            m_receivedAmount.clear();
            const auto data = answer.json.find("data");
            if (data != answer.json.end() && data->is_object()) {
                const auto received = data->find("received_amount");
                if (received != data->end() && !received->is_null()) {
                    m_receivedAmount = rules::textForm(*received);
                }
            }
            SettleJson notice = SettleJson::object();
            notice["user_id"] = PrefUtils::getUserId().value_or(QString()).toStdString();
            notice["action"] = "settlement_done";
            notice["businessid"] = businessId;
            notice["orderId"] = orderId.toStdString();
            SocketManager::instance().socket()->emitWithAck(QStringLiteral("pos_update"), notice,
                                                            this, {});
        } else {
            settlementSnack(
                screen.data(),
                settlementMessageOr(answer, answer.isObject()
                                                ? QStringLiteral("Failed to settle amount")
                                                : QStringLiteral("Something went wrong")));
        }
        closeLoading();
        Q_EMIT changed();
        if (ok) {
            reloadBillList();
            if (!m_receivedAmount.isEmpty() && m_screens.openSettledBill) {
                m_screens.openSettledBill(screen.data(), orderId, m_receivedAmount);
            }
        }
        done(ok);
    };
    Api::request(
        QStringLiteral("SettleBill Api"), HttpMethod::put, ApiHandler(this, std::move(reply)),
        params,
        QStringLiteral("bills/settle/") + QString::fromLatin1(QUrl::toPercentEncoding(orderId)));
}

void RestaurantProvider::WalkinSettleBill(qint64 billId, QObject *context, const Json &payments,
                                          Completion<bool> done) {
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    FormData form;
    form.addField(QStringLiteral("bill_id"), QString::number(billId));
    form.addField(QStringLiteral("payments"), QString::fromStdString(payments.dump()));
    form.addField(QStringLiteral("business_id"), settlementBusiness()->selectedBusinessId());
    form.addField(QStringLiteral("payment_date"), settlementToday());
    const QPointer<QObject> screen(context);
    auto answered = std::make_shared<bool>(false);
    auto reply = [this, screen, closeLoading, done, answered](const ApiReply &answer) {
        *answered = true;
        const bool ok = settlementAccepted(answer);
        settlementSnack(
            screen.data(),
            settlementMessageOr(answer, ok ? QStringLiteral("Amount settled successfully")
                                           : QStringLiteral("Failed to settle amount")));
        closeLoading();
        Q_EMIT changed();
        if (ok) {
            reloadBillList();
        }
        done(ok);
    };
    // Some form outcomes only show a message; the dialog and the caller still hear the end.
    Completion<> finished(this, [this, closeLoading, done, answered] {
        if (!*answered) {
            closeLoading();
            Q_EMIT changed();
            done(false);
        }
    });
    Api::formdatarequest(QStringLiteral("WalkinSettleBill Api"), context, true, HttpMethod::post,
                         ApiHandler(this, std::move(reply)), form,
                         QStringLiteral("bills/payment/settle"), std::move(finished));
}
