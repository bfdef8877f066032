#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// Reward coins earned by inviting others, read strictly. Coins are whole numbers.

// Who invited whom.
struct Meta {
    std::optional<qint64> referrer_id{};
    std::optional<qint64> referred_user_id{};

    static rules::ReadResult<Meta> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One coin transaction.
struct CoinHistoryResult {
    static constexpr qint64 kCredit = 2;  // any other type is a debit

    std::optional<qint64> id{};
    std::optional<qint64> user_id{};
    std::optional<qint64> amount{};  // unsigned; the sign comes from type
    std::optional<QString> reference_id{};
    std::optional<qint64> balance_after{};
    std::optional<QString> description{};
    std::optional<Meta> meta{};
    std::optional<DateTime> created_at{};
    std::optional<DateTime> updated_at{};
    std::optional<qint64> type{};
    std::optional<qint64> source{};
    std::optional<qint64> status{};
    std::optional<QString> mobile_no{};  // the person the transaction concerns
    rules::Json profile_photo{};         // as sent

    bool isCredit() const { return type == kCredit; }

    static rules::ReadResult<CoinHistoryResult> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct CoinHistoryListPagination {
    std::optional<qint64> page{};
    std::optional<qint64> limit{};
    std::optional<qint64> total{};
    std::optional<qint64> total_pages{};

    static rules::ReadResult<CoinHistoryListPagination> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The coin history reply.
struct CoinHistoryListModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    QList<CoinHistoryResult> results{};
    std::optional<qint64> coin_balance{};
    std::optional<qint64> refer_coin_Balance{};  // coins per referral; the key has a capital B
    std::optional<CoinHistoryListPagination> pagination{};

    static rules::ReadResult<CoinHistoryListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
