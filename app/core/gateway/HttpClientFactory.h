#pragma once

#include <QString>

#include <chrono>

#include "core/container/ProviderContainer.h"
#include "core/gateway/HttpClient.h"

namespace HttpTimeouts {
// JSON requests: time without a byte moving before a request counts as unanswered.
inline constexpr std::chrono::milliseconds json{std::chrono::seconds(30)};
// Uploads and downloads move more over slower links.
inline constexpr std::chrono::milliseconds transfer{std::chrono::seconds(120)};
}  // namespace HttpTimeouts

// The two clients every request goes out on, made on first use (on the UI thread)
// and held by the provider container until the application object goes. Their default headers never
// change: what belongs to one request (the sign-in token) goes on that request alone.
class HttpClientFactory final {
    Q_DISABLE_COPY_MOVE(HttpClientFactory)
public:
    static HttpClient &jsonClient();
    static HttpClient &multipartClient();
    // Whether the clients exist yet (asking does not make them).
    static bool made();

private:
    HttpClientFactory();
    static HttpClientFactory &instance();
    static const Provider<HttpClientFactory> s_provider;

    HttpClient m_json;
    HttpClient m_multipart;
};
