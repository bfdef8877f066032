#pragma once

#include <QByteArray>
#include <QString>

#include "Json.h"
#include "ReadResult.h"

namespace rules {

// A reply body read as the record T: decoded, read, and the decoded tree freed before the
// record is handed over. Meant for a worker thread (Api::requestRecord runs it there).
template <class T>
ReadResult<T> readReply(const QByteArray &body) {
    ReadResult<T> result = [&]() -> ReadResult<T> {
        const std::optional<Json> json = decode(body);
        if (!json) {
            return ReadError(QStringLiteral("a reply that is no JSON"));
        }
        return T::fromJson(*json);
    }();
    releaseFreedTree(body.size());
    return result;
}

}  // namespace rules
