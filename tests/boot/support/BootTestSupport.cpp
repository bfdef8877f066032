/*
 * Gives the boot tests short calls to the test server, fixture files and the content on top of a
 * navigator. The server calls go through get() or post(), which add the origin taken from the
 * environment.
 */
#include "BootTestSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include "shared/ServerCall.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"

using nlohmann::ordered_json;

namespace {
// Encodes a value for use in a query, so that "a&b" becomes "a%26b" and does not start a second
// parameter.
QString query(const QString &value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
}  // namespace

namespace boottest {

QString serverOrigin() {
    return qEnvironmentVariable("TANDIRO_TEST_SERVER");
}

// The server's records are asked for by token or device id, so a fresh value per call keeps one
// test's records apart from another's.
QString unique(const QString &prefix) {
    return prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

ordered_json get(const QString &path) {
    return callTestServer(serverOrigin(), "GET", path);
}

ordered_json post(const QString &path, const ordered_json &body) {
    return callTestServer(serverOrigin(), "POST", path, body);
}

ordered_json catalogueAsks(const QString &token) {
    return get(QStringLiteral("api/test/boot/catalogue-asks?token=") + query(token));
}

ordered_json permissionAsks(const QString &deviceId) {
    return get(QStringLiteral("api/test/boot/permission-asks?deviceId=") + query(deviceId));
}

ordered_json socketSeen(const QString &token) {
    return get(QStringLiteral("api/test/socket/seen?token=") + query(token));
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray fixture(const QString &relativePath) {
    QFile file(QDir(qEnvironmentVariable("TANDIRO_FIXTURES")).filePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives null when there is no navigator or no route on it.
QWidget *topContent(const Navigator *navigator) {
    NavRoute *route = navigator != nullptr ? navigator->topRoute() : nullptr;
    return route != nullptr ? route->content() : nullptr;
}

}  // namespace boottest
