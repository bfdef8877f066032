#pragma once

#include <QString>

#include <memory>

#include "core/async/Completion.h"
#include "core/gateway/BaseResponse.h"

#include "models/rules/JsonInstances.h"

// The one value a reply handler receives from the gateway: a decoded JSON value
// (object, list, number, text), a body that is not JSON (an HTML error page), the
// empty text, a form reply record, or nothing (an empty 2xx body).
struct ApiReply {
    enum class Kind {
        Absent,  // an empty body
        Json,    // `json` holds the decoded body
        Text,    // `text` holds a body that is not JSON, or the empty text
        Base,    // `base` holds the form reply record
    };
    Kind kind = Kind::Absent;
    nlohmann::ordered_json json;
    QString text;
    BaseResponse base;
    // What the request's reader made of the reply where it was decoded (on a worker for a
    // large body); null when the request had no reader.
    std::shared_ptr<const void> read;
    // The HTTP status the reply came with; 0 when none came (no connection, a time-out, a
    // request that was never sent). A caller that must tell a refusal from an answer reads
    // it here: the mapped body of a 403 may look like any other.
    int httpStatus = 0;
    // False when no readable answer came: no reply at all (a dropped connection, a time-out,
    // a write Qt would have sent twice), a 401, or a 5xx without a JSON body. A write that
    // ends so may or may not have been applied: its outcome is not known.
    bool answered = true;

    static ApiReply absent() { return {}; }
    static ApiReply fromJson(nlohmann::ordered_json value);
    static ApiReply fromText(QString value);
    static ApiReply emptyText() { return fromText(QString()); }
    static ApiReply fromBase(BaseResponse value);
    // The body as the server sent it: empty -> absent, JSON -> decoded, else text.
    static ApiReply decode(const QByteArray &body);

    bool isObject() const { return kind == Kind::Json && json.is_object(); }
    bool isEmptyText() const { return kind == Kind::Text && text.isEmpty(); }
    // True when the reply is an object whose `key` is the boolean true.
    bool isTrue(const char *key) const;

    // The same value, whatever status it came with.
    bool operator==(const ApiReply &other) const {
        return kind == other.kind && json == other.json && text == other.text &&
               base == other.base && read == other.read;
    }
};

// What every gateway call hands its result to: skipped once its context is gone.
using ApiHandler = Completion<ApiReply>;
