/*
 * Reads and writes the coin history reply through one table of keys per type. The reply table
 * nests the transaction and pagination tables, and a transaction nests its meta block, so one read
 * of the reply covers them all. The macros at the end tie each table to the fromJson and toJson of
 * its type.
 */
#include "CoinHistoryListModel.h"

#include "rules/RecordIo.h"

namespace {

using namespace rules;

constexpr auto kMetaSchema = schema(field<Whole>("referrer_id", &Meta::referrer_id),
                                    field<Whole>("referred_user_id", &Meta::referred_user_id));

using R = CoinHistoryResult;
// type is taken as any whole number and not checked against known kinds. isCredit() then sorts it:
// 2 is a credit, while 1 or an absent type is not.
constexpr auto kResultSchema = schema(
    field<Whole>("id", &R::id), field<Whole>("user_id", &R::user_id),
    field<Whole>("amount", &R::amount), field<Text>("reference_id", &R::reference_id),
    field<Whole>("balance_after", &R::balance_after), field<Text>("description", &R::description),
    field<ObjectOf<Meta>>("meta", &R::meta), field<IsoDate>("created_at", &R::created_at),
    field<IsoDate>("updated_at", &R::updated_at), field<Whole>("type", &R::type),
    field<Whole>("source", &R::source), field<Whole>("status", &R::status),
    field<Text>("mobile_no", &R::mobile_no), field<Any>("profile_photo", &R::profile_photo));

constexpr auto kPaginationSchema =
    schema(field<Whole>("page", &CoinHistoryListPagination::page),
           field<Whole>("limit", &CoinHistoryListPagination::limit),
           field<Whole>("total", &CoinHistoryListPagination::total),
           field<Whole>("total_pages", &CoinHistoryListPagination::total_pages));

using M = CoinHistoryListModel;
constexpr auto kModelSchema =
    schema(field<Flag>("status", &M::status), field<Text>("message", &M::message),
           field<ListOf<R>>("results", &M::results), field<Whole>("coin_balance", &M::coin_balance),
           field<Whole>("refer_coin_Balance", &M::refer_coin_Balance),
           field<ObjectOf<CoinHistoryListPagination>>("pagination", &M::pagination));

}  // namespace

// Each type needs its line here, since this is where its declared fromJson and toJson get their
// bodies.
TANDIRO_RECORD_IO(Meta, kMetaSchema)
TANDIRO_RECORD_IO(CoinHistoryResult, kResultSchema)
TANDIRO_RECORD_IO(CoinHistoryListPagination, kPaginationSchema)
TANDIRO_RECORD_IO(CoinHistoryListModel, kModelSchema)
