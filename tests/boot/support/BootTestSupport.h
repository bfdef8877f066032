#pragma once

#include <QString>
#include <QWidget>

#include <nlohmann/json.hpp>

class Navigator;

namespace boottest {

// The shared test server's origin ("http://127.0.0.1:PORT/").
QString serverOrigin();
// A text no other test uses.
QString unique(const QString &prefix);

// One GET to the test server's control endpoints, waited for at most 5 s; null when
// it failed.
nlohmann::ordered_json get(const QString &path);
nlohmann::ordered_json post(const QString &path, const nlohmann::ordered_json &body);
// How often the server was asked for this device's rights, and with what.
nlohmann::ordered_json permissionAsks(const QString &deviceId);
// How often the catalogue was asked for with this token.
nlohmann::ordered_json catalogueAsks(const QString &token);
// What the realtime side saw of a token.
nlohmann::ordered_json socketSeen(const QString &token);

// The fixture's text.
QByteArray fixture(const QString &relativePath);

// The widget a route shows, for the navigator's top route.
QWidget *topContent(const Navigator *navigator);

}  // namespace boottest
