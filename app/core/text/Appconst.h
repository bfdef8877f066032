#pragma once

#include <QString>

// Fixed texts of the app.
class Appconst {
public:
    // The invitation shared with friends; `code` is the user's referral code, which may
    // be empty.
    static QString invite(const QString &code);

    static QString inviteSubject();  // "Join me on Tandiro"
};
