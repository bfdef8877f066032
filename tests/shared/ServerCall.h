#pragma once

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

// One blocking call to the test server, for test set-up and checks only: the decoded
// JSON reply, or null when it failed, was not JSON or took longer than 30 s (the app's own
// wait for a JSON reply: a loaded machine's server may take seconds).
inline nlohmann::ordered_json callTestServer(const QString &origin, const QByteArray &method,
                                             const QString &path,
                                             const nlohmann::ordered_json &body = nullptr) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(origin + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray bytes = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QNetworkReply *reply = manager.sendCustomRequest(request, method, bytes);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    nlohmann::ordered_json result;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError) {
        result = nlohmann::ordered_json::parse(reply->readAll().toStdString(), nullptr, false);
        if (result.is_discarded()) {
            result = nullptr;
        }
    }
    reply->abort();
    reply->deleteLater();
    return result;
}
