#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens web addresses in the system's browser. Only http and https leave the app: a
// file or custom-scheme address would open local files or start programs. An address
// without a scheme is a web address and gets "https://" in front.
class BrowserOpener {
public:
    // What the system does with an accepted address; tests put a recorder in.
    using Opener = std::function<bool(const QUrl &url)>;

    // The address handed on, or an invalid one when the address is refused.
    static QUrl acceptedUrl(const QString &address);
    // Hands the address over; false when it was refused or the system declined it.
    static bool open(const QString &address);
    // An empty opener goes back to the system's.
    static void setOpener(Opener opener);
};
