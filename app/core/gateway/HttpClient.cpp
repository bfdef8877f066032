/*
 * Prepares requests for the API by joining the base address and a path, then applying the client's
 * default headers, time-out and redirect policy. The check that a path stays below the base is
 * separate: makeRequest does not run it, so callers have to.
 */
#include "core/gateway/HttpClient.h"

#include <QUrl>

#include "core/gateway/Urls.h"

HttpClient::HttpClient(Headers defaults, std::chrono::milliseconds transferTimeout,
                       QNetworkRequest::RedirectPolicy redirects)
    : m_headers(std::move(defaults)), m_transferTimeout(transferTimeout), m_redirects(redirects) {}

QString HttpClient::baseUrl() {
    return Urls::apiBase();
}

bool HttpClient::staysBelowBase(const QString &path) {
    // Without a query indexOf gives -1, and left(-1) returns the whole path.
    const QString route = path.left(path.indexOf(QLatin1Char('?')));
    for (const QString &segment : route.split(QLatin1Char('/'))) {
        // Decoding comes before the comparison, so %2e%2e is refused like "..", while a..b passes
        // because only a whole segment counts.
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        if (decoded == QLatin1String(".") || decoded == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}

QByteArray HttpClient::header(const QByteArray &name) const {
    for (const auto &[key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QNetworkRequest HttpClient::makeRequest(const QString &path) const {
    // Plain concatenation: a path is always below the API base, never a URL of its own.
    QNetworkRequest request(QUrl(baseUrl() + path));
    for (const auto &[name, value] : m_headers) {
        request.setRawHeader(name, value);
    }
    request.setTransferTimeout(int(m_transferTimeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, m_redirects);
    return request;
}
