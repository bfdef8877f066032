#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"

class ChatUserListProvider;

// Sign-in and profile state. For now it holds the signed-in user's details read
// back from the preferences; signing in and out come with the sign-in screens.
class AuthProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthProvider)
public:
    // What sign-out shows beyond the state; the screens fill it in. Without it nothing
    // is shown.
    struct Screens {
        // Opens the blocking loading dialog and returns what closes exactly that one.
        std::function<std::function<void()>(QObject *context)> showLoading;
        std::function<void(QObject *context)> openLoginScreen;
    };

    AuthProvider() = default;
    void setScreens(Screens screens) { m_screens = std::move(screens); }

    // Loads name, about text, picture, user id and mobile number from the
    // preferences (absent ones as empty texts), then notifies.
    void getUserDetails();

    // Signs out on the server (GET user/log_out). Only once the server accepted it are
    // the preferences cleared, the launcher shortcuts removed, the realtime connection
    // closed and the sign-in screen opened; done gets whether that happened.
    void logout(QObject *context, ChatUserListProvider *link, Completion<bool> done = {});
    bool isLoggingOut() const { return m_isLoggingOut; }

    // The forced-update check; the forced-update page arrives with its subsystem, so
    // for now it only answers that nothing was read.
    void Getforceupdate(QObject *context, Completion<bool> done = {});

    QString countryCode() const { return m_countryCode; }
    QString userName() const { return m_userName; }
    QString userAbout() const { return m_userAbout; }
    QString userImage() const { return m_userImage; }
    QString userId() const { return m_userId; }
    QString mobile() const { return m_mobile; }

Q_SIGNALS:
    void changed();

private:
    Screens m_screens;
    bool m_isLoggingOut = false;
    QString m_countryCode = QStringLiteral("91");
    QString m_userName;
    QString m_userAbout;
    QString m_userImage;
    QString m_userId;
    QString m_mobile;
};

inline const Provider<AuthProvider> authProvider{"authProvider"};
