#pragma once

#include <QStringList>
#include <QTest>
#include <QUrl>

#include <memory>
#include <nlohmann/json.hpp>

#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "core/gateway/ApiReply.h"

// Shared by the gateway tests: runs one request to the test server and records
// every handler call, the completion and the notices shown meanwhile.

inline char *toString(const ApiReply &reply) {
    QByteArray text;
    switch (reply.kind) {
        case ApiReply::Kind::Absent:
            text = "Absent";
            break;
        case ApiReply::Kind::Json:
            text = "Json " + QByteArray::fromStdString(reply.json.dump());
            break;
        case ApiReply::Kind::Text:
            text = "Text \"" + reply.text.toUtf8() + "\"";
            break;
        case ApiReply::Kind::Base:
            text = "Base " + QByteArray::fromStdString(reply.base.toJson().dump());
            break;
    }
    return qstrdup(text.constData());
}

Q_DECLARE_METATYPE(ApiReply)

struct GatewayRun {
    int handlerCalls = 0;
    ApiReply last;
    bool finished = false;
    QStringList notices;  // "warning:<text>", "success:<text>", "error:<text>"
};

// Collects notices while alive.
class NoticeRecorder {
public:
    explicit NoticeRecorder(QStringList *into) {
        setNoticePresenter([into](const Notice &notice) {
            const char *kind = notice.kind == Notice::Kind::QueuedSnackBar     ? "error"
                               : notice.background == QLatin1String("#4CAF50") ? "success"
                                                                               : "warning";
            into->append(QString::fromLatin1(kind) + QLatin1Char(':') + notice.text);
        });
    }
    ~NoticeRecorder() { setNoticePresenter({}); }
    Q_DISABLE_COPY_MOVE(NoticeRecorder)
};

// Waits for the completion, then a little longer so that a second handler call
// would be seen.
// Rows "method" / "name" for the four methods that carry a body.
inline void addBodyMethodRows() {
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("name");
    QTest::newRow("post") << int(HttpMethod::post) << "POST";
    QTest::newRow("put") << int(HttpMethod::put) << "PUT";
    QTest::newRow("patch") << int(HttpMethod::patch) << "PATCH";
    QTest::newRow("delete") << int(HttpMethod::delete_) << "DELETE";
}

inline bool settle(const std::shared_ptr<GatewayRun> &run, int timeoutMs = 5000) {
    const bool done = QTest::qWaitFor([&] { return run->finished; }, timeoutMs);
    QTest::qWait(30);  // a second finish would show by now: a bounded look
    return done;
}

inline ApiHandler recordingHandler(const std::shared_ptr<GatewayRun> &run) {
    return ApiHandler([run](const ApiReply &reply) {
        ++run->handlerCalls;
        run->last = reply;
    });
}

inline Completion<> recordingFinish(const std::shared_ptr<GatewayRun> &run) {
    return Completion<>([run] { run->finished = true; });
}

inline GatewayRun runRequest(
    HttpMethod method, const QString &path,
    const nlohmann::ordered_json &params = nlohmann::ordered_json::object()) {
    auto run = std::make_shared<GatewayRun>();
    NoticeRecorder recorder(&run->notices);
    Api::request(QStringLiteral("test Api"), method, recordingHandler(run), params, path,
                 recordingFinish(run));
    if (!settle(run)) {
        qWarning("request to %s did not finish", qPrintable(path));
    }
    return *run;
}

inline GatewayRun runForm(bool raw, HttpMethod method, const FormData &form, const QString &path,
                          QObject *context = nullptr) {
    auto run = std::make_shared<GatewayRun>();
    NoticeRecorder recorder(&run->notices);
    Api::formdatarequest(QStringLiteral("test form"), context, raw, method, recordingHandler(run),
                         form, path, recordingFinish(run));
    if (!settle(run)) {
        qWarning("form request to %s did not finish", qPrintable(path));
    }
    return *run;
}

// A path below test/gateway/reply with the status, kind and an optional body text.
inline QString replyPath(int status, const char *kind, const QByteArray &body = {},
                         const QString &extra = {}) {
    QString path = QStringLiteral("test/gateway/reply/%1/%2").arg(status).arg(QLatin1String(kind));
    QStringList query;
    if (!body.isNull()) {
        query << QStringLiteral("body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
    }
    if (!extra.isEmpty()) {
        query << extra;
    }
    if (!query.isEmpty()) {
        path += QLatin1Char('?') + query.join(QLatin1Char('&'));
    }
    return path;
}

// The gateway's own headers among those the echo route saw, in the order they came.
inline QStringList headerOrder(const nlohmann::ordered_json &headers) {
    static const QStringList ours = {"content-type", "access-control-allow-origin", "accept",
                                     "authorization", "product"};
    QStringList order;
    for (const auto &[name, value] : headers.items()) {
        if (ours.contains(QString::fromStdString(name))) {
            order.append(QString::fromStdString(name));
        }
    }
    return order;
}

inline ApiReply jsonReply(const char *text) {
    return ApiReply::fromJson(nlohmann::ordered_json::parse(text));
}
