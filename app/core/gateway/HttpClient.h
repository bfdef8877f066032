#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <chrono>

// One shared HTTP client of the gateway: the API base, fixed default headers, a
// transfer time-out and a redirect policy. Server certificates are checked the
// standard way: nothing here ignores an SSL error.
class HttpClient final {
    Q_DISABLE_COPY_MOVE(HttpClient)
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    HttpClient(Headers defaults, std::chrono::milliseconds transferTimeout,
               QNetworkRequest::RedirectPolicy redirects);

    // The API base: the server origin followed by "api/", read at every request.
    static QString baseUrl();
    // False when a segment of the path is "." or ".." (also percent-encoded): such a
    // path would climb out of where it was built to point.
    static bool staysBelowBase(const QString &path);

    const Headers &headers() const { return m_headers; }
    // The default header of that name (names compare without case); null when none.
    QByteArray header(const QByteArray &name) const;

    // A request that moves no bytes for this long ends as if it had no reply.
    std::chrono::milliseconds transferTimeout() const { return m_transferTimeout; }
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_transferTimeout = timeout; }

    // A request for a path below the API base, carrying the default headers.
    QNetworkRequest makeRequest(const QString &path) const;
    QNetworkAccessManager &network() { return m_network; }

private:
    QNetworkAccessManager m_network;
    Headers m_headers;
    std::chrono::milliseconds m_transferTimeout;
    QNetworkRequest::RedirectPolicy m_redirects;
};
