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
