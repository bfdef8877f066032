#pragma once

#include <QString>

class QObject;

// What a chat link needs of the realtime-link state: looking a phone number up on the
// server (with the loading dialog shown meanwhile) and keeping the user it finds.
class ChatUserLookup {
public:
    virtual ~ChatUserLookup() = default;
    virtual void checkUserExist(QObject *context, const QString &phone) = 0;
};
