/*
 * Picks one of two fixed text tables by the locale's language alone, so territory plays no part:
 * hi_IN and plain hi both give Hindi. A new language needs its own subclass, a case in of and an
 * entry in isSupported, which must agree.
 */
#include "core/i18n/AppLocalizations.h"

bool AppLocalizations::isSupported(const QLocale &locale) {
    return locale.language() == QLocale::English || locale.language() == QLocale::Hindi;
}

const AppLocalizations *AppLocalizations::of(const QLocale &locale) {
    // Built on first use and kept until the process ends; callers get a borrowed pointer and must
    // not delete it.
    static const AppLocalizationsEn en;
    static const AppLocalizationsHi hi;
    switch (locale.language()) {
        case QLocale::English:
            return &en;
        case QLocale::Hindi:
            return &hi;
        default:
            return nullptr;
    }
}

QString AppLocalizationsEn::privacy() const {
    return QStringLiteral("Privacy");
}
QString AppLocalizationsEn::termsCondition() const {
    return QStringLiteral("Terms & Condition");
}
QString AppLocalizationsEn::areYouSureWantToDeleteAccount() const {
    return QStringLiteral("Are you sure want to Delete Account");
}

QString AppLocalizationsHi::privacy() const {
    return QStringLiteral("प्राइवेसी");
}
QString AppLocalizationsHi::termsCondition() const {
    return QStringLiteral("नियम एवं शर्तें");
}
QString AppLocalizationsHi::areYouSureWantToDeleteAccount() const {
    return QStringLiteral("क्या आप निश्चित रूप से खाता हटाना चाहते हैं?");
}
