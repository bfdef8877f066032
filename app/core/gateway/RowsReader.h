#pragma once

#include <QByteArray>

#include <string_view>
#include <utility>

#include "core/gateway/Api.h"
#include "core/gateway/ApiLog.h"
#include "models/rules/LenientRows.h"
#include "models/rules/RowStream.h"

// A body reader for a reply with a big list of rows (one with rules::RowList<T>): the body
// is read into T row by row, so the whole tree is never built. The handler's reply holds
// the reply without its rows; `made(const ApiReply &reply, rules::ReadResult<T> &&record)`
// gives what the handler finds in `read`. Runs where the gateway decodes (a worker for a
// large body), so `made` touches nothing but what it gets.
template <rules::HasRowList T, class Made>
Api::BodyReader rowsReader(Made made) {
    return [made](const QByteArray &body, bool forLog) -> Api::BodyRead {
        if (body.isEmpty()) {
            return {ApiReply::absent(), std::nullopt};
        }
        const auto &path = rules::RowList<T>::path;
        rules::RowsRead<T> read = rules::readRows<T>(
            std::string_view(body.constData(), size_t(body.size())), rules::hasParsePadding(body),
            forLog ? ApiLog::rowsShown(int(path.size()) + 1) : rules::KeepRow());
        if (!read.json) {
            rules::releaseFreedTree(body.size());
            return {ApiReply::fromText(QString::fromUtf8(body)), std::nullopt};
        }
        Api::BodyRead out{ApiReply::fromJson(std::move(*read.json)), std::nullopt};
        if (forLog && read.streamed) {
            out.logged = rules::withRows(out.reply.json, path, std::move(read.keptRows));
        }
        out.reply.read = made(std::as_const(out.reply), std::move(*read.record));
        // The parser's buffers and the rows' trees are gone by now.
        read = {};
        rules::releaseFreedTree(body.size());
        return out;
    };
}

// rowsReader for a list whose rows are read leniently: when the strict reading fails, the
// body is read again whole and each row on its own, a row that breaks its record left out
// (rules/LenientRows.h); only a reply whose rest does not read stays unreadable. `made(const
// ApiReply &reply, rules::LenientRead<T> &&read)` gives what the handler finds in `read`.
template <rules::HasRowList T, class Made>
Api::BodyReader lenientRowsReader(Made made) {
    return [made](const QByteArray &body, bool forLog) -> Api::BodyRead {
        using Trait = rules::RowList<T>;
        std::optional<rules::ReadResult<T>> strict;
        Api::BodyRead out =
            rowsReader<T>([&strict](const ApiReply &, rules::ReadResult<T> &&record) {
                strict.emplace(std::move(record));
                return std::shared_ptr<const void>();
            })(body, forLog);
        if (!strict) {
            return out;  // no JSON at all
        }
        rules::LenientRead<T> read{std::move(*strict), 0, {}};
        if (!read.record) {
            if (std::optional<rules::Json> whole = rules::decode(body)) {
                read = rules::readRowsLeniently<T, typename Trait::Rule>(
                    std::move(*whole), Trait::path,
                    [](T & model) -> auto & { return Trait::rows(model); });
            }
            rules::releaseFreedTree(body.size());
        }
        out.reply.read = made(std::as_const(out.reply), std::move(read));
        return out;
    };
}
