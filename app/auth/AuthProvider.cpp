#include "auth/AuthProvider.h"

#include "core/preferences/PrefUtils.h"

void AuthProvider::getUserDetails() {
    m_userName = PrefUtils::getusername().value_or(QString());
    m_userAbout = PrefUtils::getUserAbout().value_or(QString());
    m_userImage = PrefUtils::getUserImage().value_or(QString());
    m_userId = PrefUtils::getUserId().value_or(QString());
    m_mobile = PrefUtils::getMobile().value_or(QString());
    Q_EMIT changed();
}
