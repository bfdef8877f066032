#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

#include "engine/MethodChannel.h"

namespace engine {
class BinaryMessenger;
}

class ChatUserLookup;

// Answers the links that open a chat with a phone number: the one Tandiro was started
// with and those a later launch hands over. A matching link shows a success toast and
// starts the look-up of the number; any other link is ignored without a word.
class DynamicLinkHandler final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DynamicLinkHandler)
public:
    static DynamicLinkHandler &instance();

    explicit DynamicLinkHandler(engine::BinaryMessenger *messenger, QObject *parent = nullptr);

    // Listens for later links and checks the start link. Every link is handled with the
    // provider and context of the latest call; listening starts only once.
    void initialize(ChatUserLookup *provider, QObject *context);

    // The phone number of a chat link ("chat" as the first path segment of an http or
    // https link, or as the host of any other scheme, with a non-empty "phone" query).
    static std::optional<QString> chatPhone(const QUrl &link);

    void handleLink(const QString &link);

private:
    void listen();

    engine::MethodChannel m_channel;
    ChatUserLookup *m_provider = nullptr;
    QPointer<QObject> m_context;
    bool m_listening = false;
};
