#pragma once

#include <QString>

#include <functional>

#include "billview/pdf/BillPdfFile.h"
#include "core/async/Completion.h"
#include "models/rules/Json.h"

// A new bill's PDF for the chat between the signed-in user and the bill's party. The room
// key is derived from the room code, which anyone can form from the two user ids, so it
// is no secret: nothing here relies on it to keep the file private.
class PartyChatInvoice {
public:
    struct Delivered {
        bool ok = false;
        QString message;  // on success what the user is told, else the error's text
    };
    // Carries the written file into the room's chat.
    using Delivery = std::function<void(const QString &roomCode, const QString &roomKey,
                                        const QString &path, Completion<Delivered> done)>;

    // What the follow-up shows, filled by the bill view.
    struct Screens {
        std::function<bool()> mounted;                   // empty: always mounted
        std::function<std::function<void()>()> loading;  // opens the dialog, gives its close
        std::function<bool()> canPop;                    // empty: true
        std::function<void(const QString &)> warning;    // empty: showWarning
        std::function<void(const QString &)> snackBar;   // empty: a snack bar notice
    };

    // The two ids, the smaller first as whole numbers, joined; ids that are not whole
    // numbers are ordered as texts. A missing id counts as "0".
    static QString _compareUserIds(const QString &partyUserId, const QString &userId);
    static QString roomCodeFor(const rules::Json &partyUserId, const QString &userId);

    // The delivery this app has: the file is kept among the sent documents
    // (Directories::fileSentDir), replacing one of the same name, and the message says where.
    static void saveToSentDocuments(const QString &roomCode, const QString &roomKey,
                                    const QString &path, Completion<Delivered> done);

    // The follow-up: nothing without a loaded bill; otherwise writes the bill's PDF, hands
    // it to the delivery and tells the user how it went. `done` runs once it is over.
    static void _sendInvoiceToPartyChat(const BillDetailsModel *loaded, BillPdfFile &files,
                                        const BillPdfFile::Sources &sources, const QString &userId,
                                        const Screens &screens, const Delivery &delivery,
                                        Completion<> done);
};
