#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"
#include "core/shell/PackageInfo.h"
#include "models/ForceModel.h"
#include "models/LoginImageModel.h"
#include "models/StateListModel.h"

class ChatUserListProvider;

// The person using the application: sign-in by one-time code, the profile read back
// from the preferences, the forced-update check, the sign-in slides and sign-out.
// Screens watch changed().
class AuthProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthProvider)
public:
    // What the operations show or open beyond the state; the screens fill it in.
    // Without them nothing is shown.
    struct Screens {
        // Opens the blocking loading dialog and returns what closes exactly that one.
        std::function<std::function<void()>(QObject *context)> showLoading;
        std::function<void(QObject *context)> openLoginScreen;
        // Ends what the signed-in session holds in memory, after a sign-out.
        std::function<void()> endSession;
        std::function<void(QObject *context, bool isNewLogin)> openBottomBar;
        // Opens the update page for the reply now in forceReply().
        std::function<void(QObject *context)> showForceUpdate;
    };

    // The about text of an account that has written none.
    static QString defaultAbout() {
        return QStringLiteral("Hi there! I'm using Tandiro to connect with friends.");
    }

    AuthProvider() = default;
    void setScreens(Screens screens) { m_screens = std::move(screens); }

    // The texts of the sign-in screen's number and code fields; the screen keeps them in
    // step with its fields.
    QString mobileText() const { return m_mobileText; }
    void setMobileText(const QString &text) { m_mobileText = text; }
    QString otpText() const { return m_otpText; }
    void setOtpText(const QString &text);
    QString dialCode() const { return m_dialCode; }
    void setDialCode(const QString &code) { m_dialCode = code; }
    bool isSendingOtp() const { return m_isSendingOtp; }
    void setIsSendingOtp(bool sending);
    bool isVerifyingOtp() const { return m_isVerifyingOtp; }
    bool isOtpSent() const { return m_isOtpSent; }
    void setIsOtpSent(bool sent);
    // Back to the number stage, or on to the code stage; notifies.
    void changeisloginset();

    // Asks the server to send a code (POST auth/sendotp). Without a country code "+"
    // and the dial code go; without a number the number field's text. done gets
    // whether the server accepted. The purpose is not sent: the caller decides what follows
    // (the account deletion ends the session itself).
    void login(QObject *context, const QString &purpose, Completion<bool> done = {},
               const std::optional<QString> &country_code = {},
               const std::optional<QString> &mobile_no = {});

    // Sends the number and code (POST auth/verifyotp). Only a reply read whole is
    // stored: the sign-in's preferences, the profile, the realtime connection's token,
    // then the home shell opens. done gets whether that happened.
    void submitphoneloginotp(QObject *context, Completion<bool> done = {});

    // This computer's description; the map sent with a sign-in is made once a process.
    void getDeviceInfo();
    QString deviceName() const { return m_deviceName; }
    QString deviceModel() const { return m_deviceModel; }
    QString osName() const { return m_osName; }
    QString installedVersion() const { return m_installedVersion; }
    // "{device_id: X, model: Y, os: Z}" as the server reads it; empty until made.
    QString deviceInfoText() const;

    // Loads name, about text, picture and mobile number from the preferences (absent
    // ones as empty texts), then notifies.
    void getUserDetails();
    QString signedInMobile() const { return m_signedInMobile; }
    QString profileName() const { return m_profileName; }
    QString profileAbout() const { return m_profileAbout; }
    QString profilePhotoPath() const { return m_profilePhotoPath; }
    // Whether the server marked the signed-in user as an administrator of the system.
    bool isAdmin() const { return m_isAdmin; }
    // The profile editor's fields start from these.
    QString nameText() const { return m_nameText; }
    QString aboutText() const { return m_aboutText; }
    QString profileMobileText() const { return m_profileMobileText; }

    void setNameText(const QString &text) { m_nameText = text; }
    void setAboutText(const QString &text) { m_aboutText = text; }

    // Saves the profile (POST user/update_profile): the name and about fields, with the
    // picture at photoPath when one is given; with isRemoveImage only the picture's
    // removal. done gets whether the server saved it.
    void registeraccount(QObject *context, const QString &photoPath, Completion<bool> done = {},
                         bool isRemoveImage = false);
    bool isProfileSaved() const { return m_isProfileSaved; }

    // The Indian states for address forms (POST common/statelistlist).
    void Statelistlist(QObject *context, Completion<bool> done = {});
    const std::optional<StateListModel> &stateReply() const { return m_stateReply; }
    const QList<StateListResult> &states() const { return m_states; }
    bool isStatesLoading() const { return m_isStatesLoading; }

    // Sends the feedback text with a rating (POST common/submitfeedback).
    void Submitreview(QObject *context, const QString &rating, Completion<bool> done = {});
    QString feedbackText() const { return m_feedbackText; }
    void setFeedbackText(const QString &text) { m_feedbackText = text; }
    bool isSendingFeedback() const { return m_isSendingFeedback; }
    bool isFeedbackSent() const { return m_isFeedbackSent; }

    // Older readers of the profile.
    QString countryCode() const { return m_dialCode; }
    QString userName() const { return m_profileName; }
    QString userAbout() const { return m_profileAbout; }
    QString userImage() const { return m_profilePhotoPath; }
    QString userId() const { return m_userId; }
    QString mobile() const { return m_signedInMobile; }

    // Signs out on the server (GET user/log_out). Only once the server accepted it are
    // the preferences cleared, the launcher shortcuts removed, the realtime connection
    // closed and the sign-in screen opened; done gets whether that happened.
    void logout(QObject *context, ChatUserListProvider *link, Completion<bool> done = {});
    bool isLoggingOut() const { return m_isLoggingOut; }

    // The sign-in slides (GET setting/login_screen_img); only stored.
    void login_screen_img(Completion<bool> done = {});
    const std::optional<LoginImageModel> &loginSlides() const { return m_loginSlides; }

    // Asks whether a newer release exists (POST setting/force_updates) and opens the
    // update page when it does. done gets whether the reply was read.
    void Getforceupdate(QObject *context, Completion<bool> done = {});
    const std::optional<ForceModel> &forceReply() const { return m_forceReply; }
    const PackageInfo &appPackage() const { return m_appPackage; }
    bool isUpdateMandatory() const { return m_isUpdateMandatory; }

    // 1 when a is the higher version, -1 when lower, 0 when equal. A build suffix after
    // "+" is left out; a missing or non-numeric part counts as 0.
    static int compareVersions(const QString &a, const QString &b);

Q_SIGNALS:
    void changed();

private:
    Screens m_screens;
    bool m_isLoggingOut = false;

    QString m_mobileText;
    QString m_otpText;
    QString m_dialCode = QStringLiteral("91");
    bool m_isSendingOtp = false;
    bool m_isVerifyingOtp = false;
    bool m_isOtpSent = false;

    QString m_signedInMobile;
    QString m_profileName;
    QString m_profileAbout;
    QString m_profilePhotoPath;
    QString m_nameText;
    QString m_aboutText;
    QString m_profileMobileText;
    QString m_userId;
    bool m_isAdmin = false;
    bool m_isProfileSaved = false;

    std::optional<StateListModel> m_stateReply;
    QList<StateListResult> m_states;
    bool m_isStatesLoading = false;

    QString m_feedbackText;
    bool m_isSendingFeedback = false;
    bool m_isFeedbackSent = false;

    QString m_deviceName;
    QString m_deviceModel;
    QString m_osName;
    QString m_installedVersion;
    struct DeviceDescription {
        QString device_id;
        QString model;
        QString os;
    };
    std::optional<DeviceDescription> m_customDeviceInfo;

    std::optional<LoginImageModel> m_loginSlides;
    std::optional<ForceModel> m_forceReply;
    PackageInfo m_appPackage;
    bool m_isUpdateMandatory = true;
};

inline const Provider<AuthProvider> authProvider{"authProvider"};
