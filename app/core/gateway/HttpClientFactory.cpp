#include "core/gateway/HttpClientFactory.h"

HttpClientFactory::HttpClientFactory()
    : m_json({{"content-type", "application/json"},
              {"Access-Control-Allow-Origin", "*"},
              {"Accept", "application/json"}},
             HttpTimeouts::json, QNetworkRequest::SameOriginRedirectPolicy),
      // The form client answers a redirect itself rather than send the form again.
      m_multipart({{"Access-Control-Allow-Origin", "*"},
                   {"Accept", "application/json"},
                   {"content-type", "multipart/form-data; charset=utf-8; boundary=50000"}},
                  HttpTimeouts::transfer, QNetworkRequest::ManualRedirectPolicy) {}

namespace {
// Never destroyed: replies may still finish while the process winds down.
HttpClientFactory *g_factory = nullptr;
}  // namespace

HttpClientFactory &HttpClientFactory::instance() {
    if (g_factory == nullptr) {
        g_factory = new HttpClientFactory;
    }
    return *g_factory;
}

bool HttpClientFactory::made() {
    return g_factory != nullptr;
}

HttpClient &HttpClientFactory::jsonClient() {
    return instance().m_json;
}
HttpClient &HttpClientFactory::multipartClient() {
    return instance().m_multipart;
}

void HttpClientFactory::initialiseHeaders(const QString &authorization) {
    const QByteArray value = authorization.toUtf8();
    jsonClient().setHeader("authorization", value);
    multipartClient().setHeader("authorization", value);
    jsonClient().setHeader("product", "2");
    multipartClient().setHeader("product", "2");
}
