#include "core/gateway/Api.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringList>
#include <QThreadPool>

#include <QUrl>

#include <algorithm>
#include <exception>
#include <memory>

#include "core/base/Notices.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/ApiLog.h"
#include "core/gateway/HttpClientFactory.h"
#include "core/gateway/OneShotBody.h"
#include "core/preferences/PrefUtils.h"
#include "models/rules/Json.h"

using nlohmann::ordered_json;

namespace {

const QString kInactiveAccount = QStringLiteral("User not found or account In active");
const QString kSomethingWrong = QStringLiteral("Something went wrong! Please try again.");

// How one transfer ended, before any mapping.
struct Outcome {
    bool answered = false;  // a status came back and the transfer completed
    int status = 0;
    QByteArray body;
    QString error;
};

bool isTransportError(QNetworkReply::NetworkError error) {
    const int code = int(error);
    // 1-199: connection, time-out, cancellation, TLS and proxy failures. A protocol
    // failure is a reply cut off or garbled on the way. (Qt reports a plain 400 as
    // an invalid operation: that one is a reply.)
    // ContentReSendError: Qt wanted to send a write again and its body refused (OneShotBody).
    return (code >= 1 && code <= 199) || error == QNetworkReply::ProtocolFailure ||
           error == QNetworkReply::ContentReSendError;
}

// Moves what has arrived of a body into `body`, which keeps room behind its bytes for the
// parser (rules::hasParsePadding): a large reply is then decoded where it lies, not copied
// once more, and the reply's own buffer stays small.
void collectBody(QNetworkReply *reply, QByteArray &body) {
    const qint64 available = reply->bytesAvailable();
    if (available <= 0) {
        return;
    }
    const qsizetype padding = rules::parsePadding();
    const qsizetype needed = body.size() + qsizetype(available) + padding;
    if (body.capacity() < needed) {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        body.reserve(std::max({needed, qsizetype(announced) + padding, 2 * body.capacity()}));
    }
    const qsizetype at = body.size();
    body.resize(at + qsizetype(available));
    const qint64 got = reply->read(body.data() + at, available);
    body.resize(at + qsizetype(std::max<qint64>(got, 0)));
}

Outcome readOutcome(QNetworkReply *reply, QByteArray *collected) {
    Outcome outcome;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    outcome.answered = status.isValid() && !isTransportError(reply->error());
    outcome.status = status.toInt();
    if (outcome.answered && collected) {
        collectBody(reply, *collected);
        outcome.body = std::move(*collected);
    } else if (outcome.answered) {
        outcome.body = reply->readAll();
    }
    if (reply->error() != QNetworkReply::NoError) {
        // The name only: Qt's error text repeats the URL, query and all.
        outcome.error = QString::fromLatin1(
            QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error()));
    }
    return outcome;
}

constexpr qint64 kReplyReadBuffer = 256 * 1024;

// Calls fn once when the reply has finished, whether or not its signal came before
// anyone listened. `collect`: the body is gathered as it arrives (collectBody).
void whenFinished(QNetworkReply *reply, std::function<void(const Outcome &)> fn,
                  bool collect = false) {
    auto done = std::make_shared<bool>(false);
    std::shared_ptr<QByteArray> collected;
    if (collect) {
        // A bounded buffer makes Qt's network thread wait for us: without it a fast server
        // fills the reply with megabytes that then arrive in one long turn of the loop.
        reply->setReadBufferSize(kReplyReadBuffer);
        collected = std::make_shared<QByteArray>();
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [reply, collected] { collectBody(reply, *collected); });
    }
    auto once = [reply, done, collected, fn = std::move(fn)] {
        if (*done) {
            return;
        }
        *done = true;
        reply->deleteLater();
        fn(readOutcome(reply, collected.get()));
    };
    QObject::connect(reply, &QNetworkReply::finished, reply, once);
    if (reply->isFinished()) {
        QMetaObject::invokeMethod(reply, once, Qt::QueuedConnection);
    }
}

// Replies at least this large are decoded, and their decoded tree freed, on a worker thread:
// a stock page of several megabytes takes longer than a frame either way. Smaller ones stay
// on the UI thread, where they cost less than the trip.
constexpr qsizetype kWorkerBodySize = 256 * 1024;
// A request with a reader expects a list of records, whose reading costs several times the
// decode: from this size it goes to the worker too.
constexpr qsizetype kReaderWorkerBodySize = 32 * 1024;

// Owned by the app's container, so at exit it waits for a decode still running before the
// objects that decode reaches go.
const Provider<QThreadPool> replyWorkerPool{"replyWorkers", [] {
                                                auto *made = new QThreadPool;
                                                made->setMaxThreadCount(2);
                                                return made;
                                            }};

QThreadPool &replyWorkers() {
    return *appContainer().read(replyWorkerPool);
}

// Hands a delivered reply to a worker so that freeing a large tree does not stall the UI.
void retire(ApiReply &&value) {
    auto held = std::make_shared<ApiReply>(std::move(value));
    replyWorkers().start([held = std::move(held)]() mutable { held.reset(); });
}

// Runs on the next turn of the event loop, never inside the caller.
void later(std::function<void()> fn) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

template <class F>
void guarded(const QString &tag, F &&fn) {
    try {
        fn();
    } catch (const std::exception &e) {
        qCDebug(lcApi).noquote() << "API Error: " + tag + " " + QString::fromUtf8(e.what());
    } catch (...) {
        qCDebug(lcApi).noquote() << "API Error: " + tag + " unknown failure";
    }
}

void deliver(const QString &tag, const ApiHandler &handler, const ApiReply &value,
             const Completion<> &finished) {
    guarded(tag, [&] { handler(value); });
    guarded(tag, [&] { finished(); });
}

ApiReply statusFalse() {
    return ApiReply::fromJson({{"status", false}});
}

bool isOneOf(int status, std::initializer_list<int> statuses) {
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

// The body decoded whole, or read by the request's body reader; one that throws leaves the
// reply decoded whole.
Api::BodyRead decodeBody(const QString &tag, const QByteArray &body,
                         const Api::BodyReader &bodyReader, bool forLog) {
    if (bodyReader) {
        std::optional<Api::BodyRead> read;
        guarded(tag, [&] { read = bodyReader(body, forLog); });
        if (read) {
            return std::move(*read);
        }
    }
    return {ApiReply::decode(body), std::nullopt};
}

Api::BodyRead mapBody(const QString &tag, const Outcome &outcome, const Api::BodyReader &bodyReader,
                      bool forLog) {
    const auto made = [](ApiReply value) { return Api::BodyRead{std::move(value), std::nullopt}; };
    if (!outcome.answered) {
        return made(statusFalse());
    }
    const int status = outcome.status;
    if (status >= 200 && status <= 299) {
        return decodeBody(tag, outcome.body, bodyReader, forLog);
    }
    if (status == 500 || status == 502) {
        Api::BodyRead body = decodeBody(tag, outcome.body, bodyReader, forLog);
        if (body.reply.kind == ApiReply::Kind::Absent) {
            return made(
                ApiReply::fromJson({{"status", false}, {"message", "Internal Server Error"}}));
        }
        return body;
    }
    if (status == 401) {
        return made(ApiReply::emptyText());
    }
    if (isOneOf(status, {400, 403, 409, 422})) {
        Api::BodyRead body = decodeBody(tag, outcome.body, bodyReader, forLog);
        return body.reply.isObject() ? std::move(body) : made(statusFalse());
    }
    return made(statusFalse());
}

// Whether the server said anything a write's caller can act on (ApiReply::answered).
bool readableAnswer(const Outcome &outcome) {
    if (!outcome.answered || outcome.status == 401) {
        return false;
    }
    if (outcome.status >= 500) {
        return ApiReply::decode(outcome.body).isObject();
    }
    return true;
}

// The mapped reply, carrying the status it came with.
Api::BodyRead mapJsonOutcome(const QString &tag, const Outcome &outcome,
                             const Api::BodyReader &bodyReader, bool forLog) {
    Api::BodyRead read = mapBody(tag, outcome, bodyReader, forLog);
    read.reply.httpStatus = outcome.answered ? outcome.status : 0;
    read.reply.answered = readableAnswer(outcome);
    return read;
}

// A value's text for a toast: texts as they are, other values as JSON.
QString textOf(const ordered_json &object, const char *key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return kSomethingWrong;
    }
    if (it->is_string()) {
        return QString::fromStdString(it->get<std::string>());
    }
    return QString::fromStdString(it->dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

// Where the form operation's snack bars go: nowhere once the screen that asked is gone.
struct SnackTarget {
    QPointer<QObject> context;
    bool hadContext = false;

    void show(const QString &message) const {
        if (hadContext && !context) {
            return;
        }
        handleApiError(message, context.data());
    }
};

// The form reply for the handler, or nothing when a snack bar took its place.
std::optional<ApiReply> mapFormOutcome(const Outcome &outcome, bool raw, const SnackTarget &snack) {
    if (!outcome.answered) {
        return ApiReply::emptyText();
    }
    const int status = outcome.status;
    const ApiReply body = ApiReply::decode(outcome.body);
    if (status >= 200 && status <= 299) {
        if (raw) {
            return body;
        }
        const bool emptyJsonText = body.kind == ApiReply::Kind::Json && body.json.is_string() &&
                                   body.json.get_ref<const std::string &>().empty();
        if (body.kind == ApiReply::Kind::Absent || body.isEmptyText() || emptyJsonText) {
            snack.show(QStringLiteral("Something wrong at api side !"));
            return std::nullopt;
        }
        if (body.isObject()) {
            const auto success = body.json.find("success");
            if (success != body.json.end() && success->is_number() && success->get<double>() == 0) {
                const auto error = body.json.find("error");
                if (error == body.json.end() || error->is_null() ||
                    (error->is_array() && error->empty())) {
                    snack.show(kSomethingWrong);
                    return std::nullopt;
                }
                if (error->is_array()) {
                    const ordered_json &first = error->front();
                    snack.show(first.is_null() ? QString()
                               : first.is_string()
                                   ? QString::fromStdString(first.get<std::string>())
                                   : QString::fromStdString(first.dump(
                                         -1, ' ', false, ordered_json::error_handler_t::replace)));
                    return std::nullopt;
                }
                return ApiReply::emptyText();  // an `error` that is not a list cannot be read
            }
        }
        const auto record =
            body.kind == ApiReply::Kind::Json ? BaseResponse::fromJson(body.json) : std::nullopt;
        if (!record) {
            return ApiReply::emptyText();
        }
        return ApiReply::fromBase(*record);
    }
    if (status == 401) {
        if (body.isObject() && body.json.value("message", ordered_json()).is_string() &&
            QString::fromStdString(body.json["message"].get<std::string>()) == kInactiveAccount) {
            showWarning(kInactiveAccount);
        }
        return ApiReply::emptyText();
    }
    if (isOneOf(status, {500, 400, 403, 409, 422})) {
        return body.isObject() ? body : ApiReply::emptyText();
    }
    if (status == 301) {
        if (body.isObject()) {
            showWarning(textOf(body.json, "error"));
        }
        return ApiReply::emptyText();
    }
    if (isOneOf(status, {402, 404, 405, 502})) {
        if (body.isObject()) {
            showWarning(textOf(body.json, "message"));
        }
        return ApiReply::emptyText();
    }
    return ApiReply::emptyText();
}

QString scalarText(const ordered_json &value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_null()) {
        return {};
    }
    return QString::fromStdString(
        value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

QString encoded(const QString &text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Lists repeat their key; nested objects become key[name].
void appendQuery(QStringList &pairs, const QString &key, const ordered_json &value) {
    if (value.is_object()) {
        for (const auto &[name, item] : value.items()) {
            appendQuery(pairs,
                        key + QLatin1Char('[') + QString::fromStdString(name) + QLatin1Char(']'),
                        item);
        }
    } else if (value.is_array()) {
        for (const auto &item : value) {
            appendQuery(pairs, key, item);
        }
    } else if (value.is_null()) {
        // A parameter without a value travels as the bare key.
        pairs.append(encoded(key));
    } else {
        pairs.append(encoded(key) + QLatin1Char('=') + encoded(scalarText(value)));
    }
}

QString withQuery(const QString &path, const ordered_json &params) {
    if (!params.is_object() || params.empty()) {
        return path;
    }
    QStringList pairs;
    for (const auto &[name, item] : params.items()) {
        appendQuery(pairs, QString::fromStdString(name), item);
    }
    if (pairs.isEmpty()) {
        return path;
    }
    return path + (path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
           pairs.join(QLatin1Char('&'));
}

QString replyText(const ApiReply &reply);

// What the log shows of a reply: the tree its body reader kept for it, if any.
QString replyText(const Api::BodyRead &read) {
    return read.logged ? ApiLog::text(*read.logged) : replyText(read.reply);
}

QString replyText(const ApiReply &reply) {
    switch (reply.kind) {
        case ApiReply::Kind::Absent:
            return QStringLiteral("null");
        case ApiReply::Kind::Json:
            return ApiLog::text(reply.json);
        case ApiReply::Kind::Text:
            return ApiLog::body(reply.text);
        case ApiReply::Kind::Base:
            return ApiLog::text(reply.base.toJson());
    }
    return {};
}

// The token stored when the request starts, on that request only: requests in flight
// on a shared client never see one another's token.
void signRequest(QNetworkRequest &request, const QByteArray &authorization) {
    request.setRawHeader("authorization", authorization);
    request.setRawHeader("product", "2");
}

QByteArray authorizationNow() {
    return "Bearer " + PrefUtils::getToken().value_or(QString()).toUtf8();
}

// A write's body goes out once: Qt may not send it again by itself (OneShotBody). A read
// carries no body and may be retried by the transport.
QNetworkReply *send(HttpClient &client, HttpMethod method, QNetworkRequest request,
                    const QByteArray &body) {
    if (method == HttpMethod::get) {
        return client.network().get(request);
    }
    auto *upload = new OneShotBody;
    upload->addBytes(body);
    upload->openForSending();
    request.setHeader(QNetworkRequest::ContentLengthHeader, upload->size());
    QNetworkReply *reply = nullptr;
    switch (method) {
        case HttpMethod::post:
            reply = client.network().post(request, upload);
            break;
        case HttpMethod::put:
            reply = client.network().put(request, upload);
            break;
        default:
            reply = client.network().sendCustomRequest(request, httpMethodName(method), upload);
            break;
    }
    upload->setParent(reply);
    return reply;
}

QNetworkReply *sendForm(HttpClient &client, HttpMethod method, QNetworkRequest request,
                        OneShotBody *form) {
    request.setHeader(QNetworkRequest::ContentLengthHeader, form->size());
    switch (method) {
        case HttpMethod::post:
            return client.network().post(request, form);
        case HttpMethod::put:
            return client.network().put(request, form);
        default:
            return client.network().sendCustomRequest(request, httpMethodName(method), form);
    }
}

QByteArray newBoundary() {
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    return "tandiro-" + QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
}

}  // namespace

void Api::request(const QString &tag, HttpMethod method, ApiHandler handler,
                  const ordered_json &params, const QString &path, Completion<> finished) {
    request(tag, method, std::move(handler), params, path, Reader(), std::move(finished));
}

void Api::request(const QString &tag, HttpMethod method, ApiHandler handler,
                  const ordered_json &params, const QString &path, Reader reader,
                  Completion<> finished) {
    sendJson(tag, method, std::move(handler), params, path, std::move(reader), BodyReader(),
             std::move(finished));
}

void Api::requestReading(const QString &tag, HttpMethod method, ApiHandler handler,
                         const ordered_json &params, const QString &path, BodyReader bodyReader,
                         Completion<> finished) {
    sendJson(tag, method, std::move(handler), params, path, Reader(), std::move(bodyReader),
             std::move(finished));
}

void Api::sendJson(const QString &tag, HttpMethod method, ApiHandler handler,
                   const ordered_json &params, const QString &path, Reader reader,
                   BodyReader bodyReader, Completion<> finished) {
    // A reader that throws leaves the reply without its result; the handler still runs.
    const auto readReply = [tag, reader](ApiReply &value) {
        if (reader) {
            guarded(tag, [&] { reader(value); });
        }
    };
    try {
        const QByteArray authorization = authorizationNow();
        HttpClient &client = HttpClientFactory::jsonClient();
        const bool isGet = method == HttpMethod::get;
        const ordered_json body = params.is_null() ? ordered_json::object() : params;

        if (lcApi().isDebugEnabled()) {
            const QString shown = ApiLog::text(body);
            qCDebug(lcApi).noquote()
                << "url ::" + ApiLog::path(path) + "  " + tag + "  body>>>>>>" + shown;
            if (isGet) {
                qCDebug(lcApi).noquote()
                    << tag + " PATH: " + ApiLog::path(path) + " PARAMS: " + shown;
            }
        }

        if (!HttpClient::staysBelowBase(path)) {
            qCDebug(lcApi).noquote()
                << "API Error: " + tag + " path leaves the API: " + ApiLog::path(path);
            later([=] {
                ApiReply value = statusFalse();
                readReply(value);
                deliver(tag, handler, value, finished);
            });
            return;
        }
        QNetworkRequest request = client.makeRequest(isGet ? withQuery(path, body) : path);
        signRequest(request, authorization);
        const QByteArray payload =
            isGet ? QByteArray()
                  : QByteArray::fromStdString(
                        body.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
        QNetworkReply *reply = send(client, method, request, payload);
        const bool logReply = isGet || method == HttpMethod::post;
        // Logs and delivers on the UI thread; the reply's text for the log is made where the
        // reply was decoded.
        auto hand = [=](ApiReply value, const Outcome &outcome, const QString &logged, bool large) {
            if (!outcome.answered || outcome.status < 200 || outcome.status > 299) {
                qCDebug(lcApi).noquote() << "API Error: " + tag + " status " +
                                                QString::number(outcome.status) + " " +
                                                outcome.error;
            }
            if (logReply && lcApi().isDebugEnabled()) {
                qCDebug(lcApi).noquote() << tag + " Final Response : " + logged;
            }
            deliver(tag, handler, value, finished);
            if (large) {
                retire(std::move(value));
            }
        };
        whenFinished(
            reply,
            [=](const Outcome &outcome) {
                const bool forLog = logReply && lcApi().isDebugEnabled();
                const qsizetype workerAt =
                    reader || bodyReader ? kReaderWorkerBodySize : kWorkerBodySize;
                if (outcome.body.size() < workerAt) {
                    Api::BodyRead read = mapJsonOutcome(tag, outcome, bodyReader, forLog);
                    const QString logged = forLog ? replyText(read) : QString();
                    ApiReply value = std::move(read.reply);
                    readReply(value);
                    hand(std::move(value), outcome, logged, false);
                    return;
                }
                // The handler and its captures travel inside `back` and are only ever run and
                // released on the UI thread; the worker sees the bytes and the tree.
                auto back = std::make_shared<decltype(hand)>(hand);
                replyWorkers().start([back = std::move(back), outcome = Outcome(outcome), forLog,
                                      tag, bodyReader, readReply]() mutable {
                    Api::BodyRead read = mapJsonOutcome(tag, outcome, bodyReader, forLog);
                    const QString logged = forLog ? replyText(read) : QString();
                    read.logged.reset();
                    auto value = std::make_shared<ApiReply>(std::move(read.reply));
                    readReply(*value);
                    Outcome status = outcome;
                    status.body.clear();
                    outcome.body.clear();
                    later([back = std::move(back), value = std::move(value), status, logged] {
                        (*back)(std::move(*value), status, logged, true);
                    });
                });
            },
            true);
    } catch (...) {
        // Nothing went out: the caller still hears back once, as for no reply.
        qCDebug(lcApi).noquote() << "API Error: " + tag + " request not sent";
        later([=] {
            ApiReply value = statusFalse();
            readReply(value);
            deliver(tag, handler, value, finished);
        });
    }
}

void Api::formdatarequest(const QString &tag, QObject *context, bool raw, HttpMethod method,
                          ApiHandler handler, const FormData &form, const QString &path,
                          Completion<> finished) {
    try {
        const QByteArray authorization = authorizationNow();
        if (lcApi().isDebugEnabled()) {
            ordered_json fields = ordered_json::object();
            for (const FormData::Field &field : form.fields()) {
                fields[field.name.toStdString()] = field.value.toStdString();
            }
            qCDebug(lcApi).noquote()
                << tag + " :: Path " + ApiLog::path(path) + "  body>>>>>>" + ApiLog::text(fields);
        }
        if (method == HttpMethod::get) {
            later([=] { guarded(tag, [&] { finished(); }); });
            return;
        }

        if (!HttpClient::staysBelowBase(path)) {
            qCDebug(lcApi).noquote()
                << "API Error: " + tag + " path leaves the API: " + ApiLog::path(path);
            later([=] { deliver(tag, handler, ApiReply::emptyText(), finished); });
            return;
        }
        HttpClient &client = HttpClientFactory::multipartClient();
        const QByteArray boundary = newBoundary();
        QString error;
        OneShotBody *multiPart = form.body(boundary, &error);
        if (!multiPart) {
            qCDebug(lcApi).noquote() << "API Error: " + tag + " " + error;
            later([=] { deliver(tag, handler, ApiReply::emptyText(), finished); });
            return;
        }
        QNetworkRequest request = client.makeRequest(path);
        signRequest(request, authorization);
        request.setRawHeader("content-type",
                             "multipart/form-data; charset=utf-8; boundary=" + boundary);
        QNetworkReply *reply = sendForm(client, method, request, multiPart);
        multiPart->setParent(reply);

        const SnackTarget snack{context, context != nullptr};
        whenFinished(reply, [=](const Outcome &outcome) {
            // A failure while reading the reply still ends in one handler call.
            std::optional<ApiReply> value = ApiReply::emptyText();
            guarded(tag, [&] {
                if (outcome.answered && outcome.status >= 200 && outcome.status <= 299) {
                    qCDebug(lcApi).noquote()
                        << "api status code " + QString::number(outcome.status);
                } else {
                    qCDebug(lcApi).noquote() << "API Error: " + tag + " status " +
                                                    QString::number(outcome.status) + " " +
                                                    outcome.error;
                }
                value = mapFormOutcome(outcome, raw, snack);
                if (value) {
                    value->httpStatus = outcome.answered ? outcome.status : 0;
                    value->answered = readableAnswer(outcome);
                }
            });
            if (value) {
                guarded(tag, [&] { handler(*value); });
            }
            guarded(tag, [&] { finished(); });
        });
    } catch (...) {
        qCDebug(lcApi).noquote() << "API Error: " + tag + " request not sent";
        later([=] { deliver(tag, handler, ApiReply::emptyText(), finished); });
    }
}
