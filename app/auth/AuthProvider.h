#pragma once

#include <QObject>
#include <QString>

#include "core/container/ProviderContainer.h"

// Sign-in and profile state. For now it holds the signed-in user's details read
// back from the preferences; signing in and out come with the sign-in screens.
class AuthProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthProvider)
public:
    AuthProvider() = default;

    // Loads name, about text, picture, user id and mobile number from the
    // preferences (absent ones as empty texts), then notifies.
    void getUserDetails();

    QString countryCode() const { return m_countryCode; }
    QString userName() const { return m_userName; }
    QString userAbout() const { return m_userAbout; }
    QString userImage() const { return m_userImage; }
    QString userId() const { return m_userId; }
    QString mobile() const { return m_mobile; }

Q_SIGNALS:
    void changed();

private:
    QString m_countryCode = QStringLiteral("91");
    QString m_userName;
    QString m_userAbout;
    QString m_userImage;
    QString m_userId;
    QString m_mobile;
};

inline const Provider<AuthProvider> authProvider{"authProvider"};
