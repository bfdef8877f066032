#include "core/gateway/HttpClientFactory.h"

// Neither client follows a redirect: a followed 301 or 302 turns a write into a
// GET, and the write's caller would take the GET's reply for its answer. A 3xx
// reaches the status mapping instead. The form client names no content type: each
// form body comes with its own boundary.
HttpClientFactory::HttpClientFactory()
    : m_json({{"content-type", "application/json"},
              {"Access-Control-Allow-Origin", "*"},
              {"Accept", "application/json"}},
             HttpTimeouts::json, QNetworkRequest::ManualRedirectPolicy),
      m_multipart({{"Access-Control-Allow-Origin", "*"}, {"Accept", "application/json"}},
                  HttpTimeouts::transfer, QNetworkRequest::ManualRedirectPolicy) {}

const Provider<HttpClientFactory> HttpClientFactory::s_provider{
    "httpClientFactory", [] { return new HttpClientFactory(); }};

HttpClientFactory &HttpClientFactory::instance() {
    return *appContainer().read(s_provider);
}

bool HttpClientFactory::made() {
    return appContainer().exists(s_provider);
}

HttpClient &HttpClientFactory::jsonClient() {
    return instance().m_json;
}
HttpClient &HttpClientFactory::multipartClient() {
    return instance().m_multipart;
}
