/*
 * Takes links from a method channel in two ways: the answer to one question about the start link,
 * and calls pushed while the program runs. Both end in handleLink, which reduces the link to a
 * phone number, shows the toast and passes the number to the provider. The provider comes from
 * initialize; without one, a matching link gets its toast but no look-up.
 */
#include "core/deeplinks/DynamicLinkHandler.h"

#include <QLoggingCategory>
#include <QUrlQuery>

#include "core/base/Notices.h"
#include "core/container/ProviderContainer.h"
#include "core/deeplinks/ChatUserLookup.h"
#include "core/shell/NativeChannels.h"
#include "engine/ChannelNames.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcLinks, "tandiro.deeplinks")

namespace {
const Provider<DynamicLinkHandler> dynamicLinkHandler{
    "dynamicLinkHandler", [] { return new DynamicLinkHandler(NativeChannels::messenger()); }};
}  // namespace

DynamicLinkHandler &DynamicLinkHandler::instance() {
    return *appContainer().read(dynamicLinkHandler);
}

DynamicLinkHandler::DynamicLinkHandler(engine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent),
      m_channel(messenger, QLatin1String(engine::channels::kDeepLinks),
                engine::BinaryMessenger::Side::App) {}

// Finds the target word in a different part of the link depending on the scheme, then reads the
// number from the query. Values are fully decoded, so a phone written as %2B123 comes out as +123.
std::optional<QString> DynamicLinkHandler::chatPhone(const QUrl &link) {
    if (!link.isValid()) {
        return std::nullopt;
    }
    const QString scheme = link.scheme();
    QString target;
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
        QString path = link.path(QUrl::FullyDecoded);
        if (path.startsWith(QLatin1Char('/'))) {
            path.remove(0, 1);
        }
        // Only the first segment counts: "chat/room" gives "chat" and matches, while "app/chat"
        // gives "app" and does not.
        target = path.section(QLatin1Char('/'), 0, 0);
    } else {
        // With other schemes the word straight after the two slashes is parsed as the host, not as
        // part of the path.
        target = link.host(QUrl::FullyDecoded);
    }
    if (target != QLatin1String("chat")) {
        return std::nullopt;
    }
    const QUrlQuery query(link);
    const QString phone = query.queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded);
    if (phone.isEmpty()) {
        return std::nullopt;
    }
    return phone;
}

// Provider and context are stored first because both callbacks use them through handleLink. The
// provider is a plain pointer, so it must stay alive while links can arrive, or be replaced by
// another call. The context is guarded and turns null once its object is gone.
void DynamicLinkHandler::initialize(ChatUserLookup *provider, QObject *context) {
    m_provider = provider;
    m_context = context;
    listen();
    NativeChannels::invoke(
        m_channel, this, QStringLiteral("getInitialLink"), nullptr,
        [this](const engine::MethodResponse &response) {
            if (!response.ok()) {
                qCDebug(lcLinks).noquote()
                    << "Error checking initial link: " + NativeChannels::describe(response);
            } else if (response.value.is_string()) {
                // An answer that is not text, such as null, is passed over without a log line.
                handleLink(QString::fromStdString(response.value.get<std::string>()));
            }
        });
}

// A second subscription would handle every later link twice (two toasts, two look-ups).
void DynamicLinkHandler::listen() {
    if (m_listening) {
        return;
    }
    m_listening = true;
    // The handler is held by the channel's side, so it checks this guard before touching the
    // object and answers "not implemented" once the object is gone.
    QPointer<DynamicLinkHandler> self(this);
    m_channel.setMethodCallHandler(
        [self](const engine::MethodCall &call, engine::MethodResult result) {
            if (!self) {
                result.notImplemented();
                return;
            }
            const engine::Json &args = call.arguments;
            // Gives nothing when the arguments are not an object, the key is missing or its value
            // is not text, so malformed calls do not throw here.
            const auto text = [&args](const char *key) {
                return args.is_object() && args.contains(key) && args[key].is_string()
                           ? std::optional<QString>(
                                 QString::fromStdString(args[key].get<std::string>()))
                           : std::nullopt;
            };
            if (call.method == QLatin1String("onLink")) {
                // Answered before the link is handled, so the sender's reply does not depend on
                // the toast or the look-up.
                result.success();
                if (const auto link = text("link")) {
                    self->handleLink(*link);
                }
            } else if (call.method == QLatin1String("onLinkError")) {
                result.success();
                qCDebug(lcLinks).noquote()
                    << "Dynamic Link Error: " + text("message").value_or(QString());
            } else {
                result.notImplemented();
            }
        });
    // Sent only after the handler is in place, so a link pushed in response already finds it.
    NativeChannels::invoke(m_channel, this, QStringLiteral("listen"), nullptr,
                           [](const engine::MethodResponse &response) {
                               if (!response.ok()) {
                                   qCDebug(lcLinks).noquote()
                                       << "Dynamic Link Error: " +
                                              NativeChannels::describe(response);
                               }
                           });
}

void DynamicLinkHandler::handleLink(const QString &link) {
    const std::optional<QString> phone = chatPhone(QUrl(link));
    if (!phone) {
        return;
    }
    showsuccess(QStringLiteral("open chat ") + *phone);
    if (m_provider) {
        m_provider->checkUserExist(m_context, *phone);
    }
}
