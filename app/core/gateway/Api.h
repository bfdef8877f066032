#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "core/gateway/ApiReply.h"
#include "core/gateway/FormData.h"
#include "core/gateway/HttpMethod.h"

#include "models/rules/JsonInstances.h"

class QObject;

// The one road to the server API. Both operations attach the stored sign-in token,
// send on a shared client of HttpClientFactory and turn every outcome into exactly
// one call of the handler on the UI thread, or, for some form outcomes, into a
// message shown to the user. No exception leaves them; a handler that throws is
// logged and never called again.
//
// `finished` runs after the handler (or at once, on the next turn of the event
// loop, when nothing is sent), so callers that must clear a busy flag can.
class Api {
public:
    // JSON request. The parameters (an object; null counts as empty) travel as the
    // query of a GET, merged with the path's own query, and as one JSON object in
    // the body of every other method.
    //   2xx                     -> the decoded body (absent when empty)
    //   500, 502                -> the body as it came; {status: false, message:
    //                              "Internal Server Error"} when empty
    //   401                     -> the empty text
    //   400, 403, 409, 422      -> the body when it is an object, else {status: false}
    //   other status, no reply  -> {status: false}
    // Redirects are never followed: a 3xx is one more failed status.
    static void request(const QString &tag, HttpMethod method, ApiHandler handler,
                        const nlohmann::ordered_json &params, const QString &path,
                        Completion<> finished = {});

    // Turns the mapped reply into what its handler needs (a record), and may drop the
    // decoded tree. Runs once where the reply was decoded: on a worker thread for a large
    // body, so it touches nothing but the reply. The handler finds the result in `read`.
    using Reader = std::function<void(ApiReply &)>;
    // request(), with reader run on the reply before the handler gets it.
    static void request(const QString &tag, HttpMethod method, ApiHandler handler,
                        const nlohmann::ordered_json &params, const QString &path, Reader reader,
                        Completion<> finished = {});

    // What a body reader made of a reply body.
    struct BodyRead {
        ApiReply reply;  // as the body decodes, its tree perhaps without what `read` holds
        std::optional<nlohmann::ordered_json> logged;  // the tree the log shows instead
    };
    // Reads a body itself instead of the gateway decoding the whole tree (a reply with
    // thousands of rows is read row by row). Runs wherever request() would decode the body,
    // on the same thread; `forLog`: the reply is logged, so `logged` is wanted.
    using BodyReader = std::function<BodyRead(const QByteArray &body, bool forLog)>;
    // request(), with every body it would decode read by bodyReader.
    static void requestReading(const QString &tag, HttpMethod method, ApiHandler handler,
                               const nlohmann::ordered_json &params, const QString &path,
                               BodyReader bodyReader, Completion<> finished = {});

    // Multipart form request; snack bars go to `context`. With `get` nothing is sent
    // and the handler is never called. In raw mode a 2xx reply hands over the
    // decoded body; otherwise it is read as a BaseResponse, and an empty body or a
    // `success` of 0 shows an error snack bar instead of calling the handler. Every
    // failure hands over the empty text, except 400, 403, 409, 422 and 500 with an
    // object body, which hand over the body; 301, 402, 404, 405, 502 and one 401
    // message also show a warning toast.
    static void formdatarequest(const QString &tag, QObject *context, bool raw, HttpMethod method,
                                ApiHandler handler, const FormData &form, const QString &path,
                                Completion<> finished = {});

private:
    static void sendJson(const QString &tag, HttpMethod method, ApiHandler handler,
                         const nlohmann::ordered_json &params, const QString &path, Reader reader,
                         BodyReader bodyReader, Completion<> finished);
};
