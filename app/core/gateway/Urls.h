#pragma once

#include <QString>

// The server origin in its roles. All hold the same origin (scheme, host, port and a
// trailing "/"): a build setting, overridden at run time by TANDIRO_SERVER_ORIGIN.
class Urls {
public:
    static QString baseurl();      // API and realtime base, prefix of relative image paths
    static QString imgurl();       // prefix of relative attachment paths
    static QString deeplinkurl();  // base of the links the app shares
    static QString apiBase();      // baseurl + "api/"
    static QString downloadUrl();  // the app's download page (invitations)

    // For tests and the start-up sequence; an empty text returns to the build setting.
    static void setOrigin(const QString &origin);
};
