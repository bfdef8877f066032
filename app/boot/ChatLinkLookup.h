#pragma once

#include "core/deeplinks/ChatUserLookup.h"

class ChatUserListProvider;

// What a chat link asks of the realtime link: the number looked up on the server
// with the loading dialog over the asking screen meanwhile.
class ChatLinkLookup final : public ChatUserLookup {
public:
    explicit ChatLinkLookup(ChatUserListProvider *provider) : m_provider(provider) {}

    void checkUserExist(QObject *context, const QString &phone) override;

private:
    ChatUserListProvider *m_provider;
};
