#pragma once

#include <QLocale>
#include <QString>

// The few fixed texts kept per locale rather than in the translation tables.
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    virtual QString privacy() const = 0;                        // privacy-policy page title
    virtual QString termsCondition() const = 0;                 // terms page title
    virtual QString areYouSureWantToDeleteAccount() const = 0;  // delete-account question

    // English and Hindi.
    static bool isSupported(const QLocale &locale);
    // The table of the locale's language; null for any other language.
    static const AppLocalizations *of(const QLocale &locale);
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    QString privacy() const override;
    QString termsCondition() const override;
    QString areYouSureWantToDeleteAccount() const override;
};

class AppLocalizationsHi final : public AppLocalizations {
public:
    QString privacy() const override;
    QString termsCondition() const override;
    QString areYouSureWantToDeleteAccount() const override;
};
