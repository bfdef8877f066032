/*
 * Runs account requests against the server and turns accepted replies into stored preferences,
 * profile members and screen openings. Each request follows one path: set a busy or result flag,
 * emit changed(), send, let a reply handler check and store, then let a completion callback emit
 * changed() again and report the outcome to the caller. The handler returns early on a bad reply,
 * so ending the busy state is left to the completion. Sign-in, profile, state and feedback replies
 * carry their verdict in "status"; sign-out, slides and update replies carry it in "success".
 */
#include "auth/AuthProvider.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>
#include <QSysInfo>
#include <QUrl>

#include <memory>

#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketManager.h"
#include "core/shell/AppShortcutManager.h"
#include "core/shell/BrowserOpener.h"
#include "engine/LogCategory.h"
#include "link/ChatUserListProvider.h"
#include "models/rules/KeyReaders.h"

TANDIRO_LOGGING_CATEGORY(lcAuth, "tandiro.auth")

// The maker's rating page in the public app store, opened after feedback; none unless
// the build names one.
#ifndef TANDIRO_STORE_RATING_URL
#define TANDIRO_STORE_RATING_URL ""
#endif

namespace {

using nlohmann::ordered_json;

// The context may be null: login_screen_img passes nullptr, and the other callers pass a QPointer
// that reads as null once its screen has been destroyed.
void authNotice(QObject *context, Notice::Kind kind, const QString &text) {
    Notice notice;
    notice.kind = kind;
    notice.text = text;
    notice.context = context;
    presentNotice(notice);
}

void authSnackBar(QObject *context, const QString &text) {
    authNotice(context, Notice::Kind::SnackBar, text);
}

// Gives an empty text when the reply is no object, or when the key is missing or holds something
// other than a string. Callers pass the result straight to a notice, so a refusal without a
// message produces a notice with empty text.
QString authReplyMessage(const ApiReply &reply, const char *key = "message") {
    if (!reply.isObject()) {
        return {};
    }
    const auto it = reply.json.find(key);
    return it != reply.json.end() && it->is_string()
               ? QString::fromStdString(it->get<std::string>())
               : QString();
}

// A value of the verification reply taken as text: texts as they are, whole numbers
// written out (ids come as either). Anything else makes the reply unreadable.
bool signInText(const ordered_json &results, const char *key, QString &out) {
    const auto it = results.find(key);
    // An absent or null value counts as read and empties out. A caller that needs a value must
    // therefore test for emptiness itself, as readVerifiedSignIn does for the token.
    if (it == results.end() || it->is_null()) {
        out.clear();
        return true;
    }
    if (it->is_string()) {
        out = QString::fromStdString(it->get<std::string>());
        return true;
    }
    // The number 42 becomes the text "42". A fraction such as 4.5, a boolean, an array or an
    // object falls through to false.
    if (it->is_number_integer()) {
        out = QString::fromStdString(it->dump());
        return true;
    }
    return false;
}

// Everything a sign-in stores, read before anything is written.
struct VerifiedSignIn {
    QString token;
    QString mobile;
    QString deviceId;
    QString userId;
    QString userName;
    QString photo;
    QString about;
    // Tells an about text the server left out, or sent as null, from one that is really empty:
    // signInText turns all of these into an empty text.
    bool hasAbout = false;
    QString referral;
    bool isAdmin = false;
};

// Returns nothing unless "results" is an object, the token is non-empty and every other text has a
// usable type. The other texts may be missing and are then empty, so a user without a name still
// signs in.
std::optional<VerifiedSignIn> readVerifiedSignIn(const ordered_json &reply) {
    const auto results = reply.find("results");
    if (results == reply.end() || !results->is_object()) {
        return std::nullopt;
    }
    VerifiedSignIn in;
    // The chain stops at the first value that cannot be read, leaving the rest of the struct
    // unfilled; that is harmless because the struct is dropped here.
    if (!signInText(*results, "token", in.token) || in.token.isEmpty() ||
        !signInText(*results, "mobile_no", in.mobile) ||
        !signInText(*results, "device_id", in.deviceId) || !signInText(*results, "id", in.userId) ||
        !signInText(*results, "user_name", in.userName) ||
        !signInText(*results, "profile_photo", in.photo) ||
        !signInText(*results, "about", in.about) ||
        !signInText(*results, "referral_code", in.referral)) {
        return std::nullopt;
    }
    const auto about = results->find("about");
    // The key is looked up again because signInText reports success both for a missing value and
    // for a present one. An about of "" gives true here and stays empty; a null gives false and is
    // later replaced by defaultAbout().
    in.hasAbout = about != results->end() && !about->is_null();
    in.isAdmin = rules::isYesAt(*results, "is_admin");
    return in;
}

}  // namespace

void AuthProvider::setOtpText(const QString &text) {
    // Notifies only on a real change. A screen that writes its field back whenever changed()
    // arrives would otherwise set off an endless round of notifications.
    if (m_otpText != text) {
        m_otpText = text;
        Q_EMIT changed();
    }
}

void AuthProvider::setIsSendingOtp(bool sending) {
    if (m_isSendingOtp != sending) {
        m_isSendingOtp = sending;
        Q_EMIT changed();
    }
}

void AuthProvider::setIsOtpSent(bool sent) {
    if (m_isOtpSent != sent) {
        m_isOtpSent = sent;
        Q_EMIT changed();
    }
}

// A toggle always changes the value, so unlike setIsOtpSent it needs no comparison before
// notifying. Calling it twice returns to the stage it started from.
void AuthProvider::changeisloginset() {
    m_isOtpSent = !m_isOtpSent;
    Q_EMIT changed();
}

// Also refills the editor's name and about fields from the stored values, so edits not yet saved
// are replaced. The sign-in number field, m_mobileText, is separate and stays as it is.
void AuthProvider::getUserDetails() {
    m_profileName = PrefUtils::getusername().value_or(QString());
    m_profileAbout = PrefUtils::getUserAbout().value_or(QString());
    m_profilePhotoPath = PrefUtils::getUserImage().value_or(QString());
    m_userId = PrefUtils::getUserId().value_or(QString());
    m_nameText = m_profileName;
    m_signedInMobile = PrefUtils::getMobile().value_or(QString());
    m_profileMobileText = m_signedInMobile;
    m_aboutText = m_profileAbout;
    m_isAdmin = PrefUtils::getIsAdmin();
    Q_EMIT changed();
}

// Must run before a form reads m_installedVersion, m_osName or deviceInfoText();
// submitphoneloginotp and Submitreview therefore call it first. It emits no changed() itself.
void AuthProvider::getDeviceInfo() {
    m_deviceName = QSysInfo::machineHostName();
    m_deviceModel = QSysInfo::prettyProductName();
    m_osName = QStringLiteral("windows");
    // Drops the build suffix, so "2.4.1+57" is kept and sent as "2.4.1".
    m_installedVersion = PackageInfo::fromPlatform().version.section(QLatin1Char('+'), 0, 0);
    // The single members above are refreshed on each call, but the combined description stays as
    // first made. A computer renamed while the program runs changes deviceName() and not
    // deviceInfoText().
    if (m_customDeviceInfo) {
        qCDebug(lcAuth) << "device description already made; kept";
        return;
    }
    m_customDeviceInfo = DeviceDescription{m_deviceName, m_deviceModel, m_osName};
}

QString AuthProvider::deviceInfoText() const {
    if (!m_customDeviceInfo) {
        return {};
    }
    // The arg overload with several texts fills all places in one pass. With chained calls, a host
    // name that itself contains "%2" would have a later value written into it.
    return QStringLiteral("{device_id: %1, model: %2, os: %3}")
        .arg(m_customDeviceInfo->device_id, m_customDeviceInfo->model, m_customDeviceInfo->os);
}

// Leaves m_isOtpSent alone even when the server accepts; moving on to the code stage is up to the
// caller, which learns the outcome through done.
void AuthProvider::login(QObject *context, const QString & /*purpose*/, Completion<bool> fn,
                         const std::optional<QString> &country_code,
                         const std::optional<QString> &mobile_no) {
    // The caller's callback is bound to the caller's context, while the request's own callbacks
    // below are bound to this provider.
    const Completion<bool> done(context, std::move(fn));
    m_isSendingOtp = true;
    FormData form;
    // The "+" is added only to the stored dial code: "91" goes out as "+91". A country code given
    // by the caller is sent exactly as passed.
    form.addField(QStringLiteral("country_code"),
                  country_code.value_or(QStringLiteral("+") + m_dialCode));
    form.addField(QStringLiteral("mobile_no"), mobile_no.value_or(m_mobileText));
    Q_EMIT changed();
    // The screen may be closed before the reply arrives; the QPointer then reads as null instead
    // of pointing at a destroyed object.
    const QPointer<QObject> screen(context);
    // The handler and the completion each hold a copy of this pointer and so share one flag. A
    // local bool would be gone by the time a reply comes back after this call has returned.
    auto accepted = std::make_shared<bool>(false);
    Api::formdatarequest(
        QStringLiteral("phone login"), context, true, HttpMethod::post,
        ApiHandler(this,
                   [this, screen, accepted](const ApiReply &reply) {
                       // A reply that is empty or no object ends here without a notice. accepted
                       // stays false, and the completion clears the busy flag and reports the
                       // failure.
                       if (reply.isEmptyText() || !reply.isObject()) {
                           return;
                       }
                       if (reply.isTrue("status")) {
                           *accepted = true;
                           m_isSendingOtp = false;
                           Q_EMIT changed();
                       } else {
                           authNotice(screen, Notice::Kind::Toast, authReplyMessage(reply));
                       }
                   }),
        form, QStringLiteral("auth/sendotp"), Completion<>(this, [this, accepted, done] {
            // Clears the flag again after an accepted reply, which does no harm, and for the first
            // time after a refused or unreadable one.
            m_isSendingOtp = false;
            Q_EMIT changed();
            done(*accepted);
        }));
}

// Nothing but m_mobileText and m_otpText identifies the user here, so both fields must be filled
// before the call. Since the token, profile and home shell all depend on the same reply, they are
// handled in one handler, after every check has passed.
void AuthProvider::submitphoneloginotp(QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // Fills the version, system name and device description that the form below reads; without it
    // a first sign-in would send them empty.
    getDeviceInfo();
    m_profilePhotoPath.clear();
    m_isVerifyingOtp = true;
    // This desktop has no push messaging, so it never has a push token.
    const QString pushToken;
    FormData form;
    form.addField(QStringLiteral("country_code"), QStringLiteral("+91"));
    form.addField(QStringLiteral("mobile_no"), m_mobileText);
    form.addField(QStringLiteral("otp"), m_otpText);
    form.addField(QStringLiteral("fcm"),
                  pushToken.isEmpty() ? QStringLiteral("not fcm") : pushToken);
    form.addField(QStringLiteral("voip_token"), QString());
    form.addField(QStringLiteral("device_info"), deviceInfoText());
    form.addField(QStringLiteral("appversion"), m_installedVersion);
    form.addField(QStringLiteral("deviceos"), m_osName);
    form.addField(QStringLiteral("device_id"), QStringLiteral("unknown"));
    Q_EMIT changed();
    const QPointer<QObject> screen(context);
    auto signedIn = std::make_shared<bool>(false);
    Api::formdatarequest(
        QStringLiteral("Verify otp"), context, true, HttpMethod::post,
        ApiHandler(this,
                   [this, screen, signedIn](const ApiReply &reply) {
                       if (reply.isEmptyText() || !reply.isObject()) {
                           return;
                       }
                       if (!reply.isTrue("status")) {
                           authNotice(screen, Notice::Kind::Toast, authReplyMessage(reply));
                           return;
                       }
                       // Nothing is stored until the whole reply was read: half a
                       // sign-in would open the shell at the next start.
                       const std::optional<VerifiedSignIn> in = readVerifiedSignIn(reply.json);
                       // Covers an accepted reply with no "results" object, an empty token or a
                       // value of the wrong type. The user sees no notice, only the log does, and
                       // done gets false.
                       if (!in) {
                           qCDebug(lcAuth) << "APi Responce list lenth error "
                                              "the verification reply could not be read";
                           return;
                       }
                       m_isVerifyingOtp = false;
                       // Chosen once and used for the preference and both members, so the stored
                       // text, the shown profile and the editor field agree.
                       const QString about = in->hasAbout ? in->about : defaultAbout();
                       PrefUtils::setToken(in->token);
                       PrefUtils::setMobile(in->mobile);
                       PrefUtils::setcountry();
                       PrefUtils::setdeviceId(in->deviceId);
                       PrefUtils::setUserId(in->userId);
                       PrefUtils::setusername(in->userName);
                       PrefUtils::setUserImage(in->photo);
                       // The profile read that follows takes the about text from here.
                       PrefUtils::setUserAbout(about);
                       PrefUtils::setreferralcode(in->referral);
                       PrefUtils::setIsAdmin(in->isAdmin);
                       // The members repeat what was just written to the preferences, so the
                       // profile getters are right at once, without a call to getUserDetails().
                       m_isAdmin = in->isAdmin;
                       m_userId = in->userId;
                       m_profileName = in->userName;
                       m_nameText = in->userName;
                       m_signedInMobile = in->mobile;
                       m_profileMobileText = in->mobile;
                       m_profilePhotoPath = in->photo;
                       m_profileAbout = about;
                       m_aboutText = about;
                       *signedIn = true;
                       // Cleared only after a successful sign-in; a refused code stays in the
                       // field, where the user can correct it.
                       m_otpText.clear();
                       // The live connection rejoins with the new token at once.
                       SocketManager::instance().setAuthToken(in->token);
                       if (m_screens.openBottomBar) {
                           // The shell opens after the preferences, the members and the
                           // connection's token are set, so what it reads from them is already the
                           // new user's. An empty user name marks a new login, which is passed as
                           // the second argument.
                           m_screens.openBottomBar(screen, in->userName.isEmpty());
                       }
                       Q_EMIT changed();
                   }),
        form, QStringLiteral("auth/verifyotp"), Completion<>(this, [this, signedIn, done] {
            m_isVerifyingOtp = false;
            Q_EMIT changed();
            done(*signedIn);
        }));
}

// Local data is touched only in the branch where the server confirmed the sign-out. After any
// failure the token and preferences remain and the user is still signed in.
void AuthProvider::logout(QObject *context, ChatUserListProvider *link, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_isLoggingOut = true;
    std::function<void()> closeLoading;
    if (m_screens.showLoading) {
        // The returned function closes this one dialog. It stays empty when no showLoading was
        // set, which is why both places that use it test it first.
        closeLoading = m_screens.showLoading(context);
    }
    Q_EMIT changed();
    const QPointer<QObject> screen(context);
    // The provider may be destroyed while the request runs, so it is watched rather than held, and
    // the disconnect is skipped if it is gone.
    const QPointer<ChatUserListProvider> realtime(link);
    auto signedOut = std::make_shared<bool>(false);
    Api::request(
        QStringLiteral("Logout Api"), HttpMethod::get,
        ApiHandler(this,
                   [this, screen, realtime, signedOut, closeLoading](const ApiReply &reply) {
                       // Four outcomes are kept apart: no reply, a reply that is no object, a
                       // refusal, shown with the server's message or else "Logout failed", and
                       // success.
                       if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
                           authSnackBar(screen, QStringLiteral("No response from server"));
                       } else if (!reply.isObject()) {
                           qCDebug(lcAuth) << "logout api error: the reply is not an object";
                           authSnackBar(screen, QStringLiteral("Something went wrong"));
                       } else if (!reply.isTrue("success")) {
                           const auto message = reply.json.find("message");
                           authSnackBar(screen, message != reply.json.end() && message->is_string()
                                                    ? QString::fromStdString(*message)
                                                    : QStringLiteral("Logout failed"));
                       } else {
                           *signedOut = true;
                           PrefUtils::setToken(QString());
                           PrefUtils::clearPrefs();
                           m_isAdmin = false;
                           AppShortcutManager::instance().removeAllShortcuts();
                           if (realtime) {
                               realtime->disconnectSocket();
                           }
                           PrefUtils::clear_sync_cursor();
                           PrefUtils::set_last_delete_sync();
                           if (m_screens.endSession) {
                               // Runs before the sign-in screen opens, so the next user does not
                               // start with what the ended session still held in memory.
                               m_screens.endSession();
                           }
                           if (m_screens.openLoginScreen) {
                               m_screens.openLoginScreen(screen);
                           }
                       }
                       if (closeLoading) {
                           closeLoading();
                       }
                       // Also tells the completion below that the dialog has been closed already.
                       // If the flag stayed set, closeLoading would be called a second time.
                       m_isLoggingOut = false;
                       Q_EMIT changed();
                   }),
        nlohmann::ordered_json::object(), QStringLiteral("user/log_out"),
        Completion<>(this, [this, signedOut, done, closeLoading] {
            // A handler that never ran (nothing sent) still ends the busy state.
            if (m_isLoggingOut) {
                if (closeLoading) {
                    closeLoading();
                }
                m_isLoggingOut = false;
                Q_EMIT changed();
            }
            done(*signedOut);
        }));
}

// Takes no context, so its notice has none either and done is used as the caller built it.
void AuthProvider::login_screen_img(Completion<bool> done) {
    Q_EMIT changed();
    auto loaded = std::make_shared<bool>(false);
    Api::request(
        QStringLiteral("login_screen_img Api"), HttpMethod::get,
        ApiHandler(this,
                   [this, loaded](const ApiReply &reply) {
                       if (reply.isEmptyText() || !reply.isObject()) {
                           return;
                       }
                       if (!reply.isTrue("success")) {
                           authNotice(nullptr, Notice::Kind::Toast, authReplyMessage(reply));
                           return;
                       }
                       // The slides are replaced only after the whole reply was parsed. A failed
                       // load keeps the earlier ones, and loginSlides() holds no value until a
                       // first load succeeds.
                       auto read = LoginImageModel::fromJson(reply.json);
                       if (!read) {
                           qCDebug(lcAuth).noquote()
                               << "APi login_screen_img list lenth error " + read.errorText();
                           return;
                       }
                       m_loginSlides = std::move(read).value();
                       *loaded = true;
                   }),
        ordered_json::object(), QStringLiteral("setting/login_screen_img"),
        Completion<>(this, [this, loaded, done] {
            Q_EMIT changed();
            done(*loaded);
        }));
}

// done reports that the reply was read, not that an update exists: an up-to-date program also gets
// true. forceReply() is filled in both cases, while the update page opens only for a higher
// version.
void AuthProvider::Getforceupdate(QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    FormData form;
    form.addField(QStringLiteral("platform"), QStringLiteral("windows"));
    Q_EMIT changed();
    const QPointer<QObject> screen(context);
    auto read = std::make_shared<bool>(false);
    Api::formdatarequest(
        QStringLiteral("force_updates  Api"), context, true, HttpMethod::post,
        ApiHandler(this,
                   [this, screen, read](const ApiReply &reply) {
                       if (reply.isEmptyText() || !reply.isObject()) {
                           return;
                       }
                       if (!reply.isTrue("success")) {
                           authSnackBar(screen, authReplyMessage(reply));
                           return;
                       }
                       auto model = ForceModel::fromJson(reply.json);
                       if (!model) {
                           qCDebug(lcAuth).noquote()
                               << "force update reply not read: " + model.errorText();
                           return;
                       }
                       *read = true;
                       // Stored before the versions are compared, because the update page takes
                       // its content from forceReply().
                       m_forceReply = std::move(model).value();
                       Q_EMIT changed();
                       m_appPackage = PackageInfo::fromPlatform();
                       const QString installed = m_appPackage.version;
                       // Refers into m_forceReply instead of copying, so it has to be taken after
                       // the assignment above and is valid only until that member is replaced.
                       const std::optional<AppForceUpdate> &update = m_forceReply->AppForceUpdate_;
                       const QString target = update && update->current_version
                                                  ? *update->current_version
                                                  : QStringLiteral("0");
                       // Also guards the access to update below. When the reply names no version
                       // the target is "0", which is not higher than an ordinary installed
                       // version, so the method returns before an empty optional could be read.
                       if (compareVersions(target, installed) != 1) {
                           return;
                       }
                       // With 2.3.0 installed and 2.5.0 current, a minimum of 2.4.0 makes the
                       // update mandatory and a minimum of 2.0.0 leaves it optional. Without a
                       // minimum the target itself is used, and as it is already known to be
                       // higher, the update is mandatory.
                       const QString lowest = update->min_version ? *update->min_version : target;
                       m_isUpdateMandatory = compareVersions(lowest, installed) == 1;
                       Q_EMIT changed();
                       if (m_screens.showForceUpdate) {
                           m_screens.showForceUpdate(screen);
                       }
                   }),
        form, QStringLiteral("setting/force_updates"), Completion<>(this, [this, read, done] {
            Q_EMIT changed();
            done(*read);
        }));
}

// Compares part by part as numbers, and the first difference decides. "1.10.0" against "1.9.5"
// gives 1 because 10 is greater than 9, where a comparison as text would say the opposite.
int AuthProvider::compareVersions(const QString &a, const QString &b) {
    const QStringList left = a.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.'));
    const QStringList right = b.section(QLatin1Char('+'), 0, 0).split(QLatin1Char('.'));
    // Runs to the longer of the two, with the shorter one padded by zeros: "2.1" equals "2.1.0"
    // and is lower than "2.1.1".
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < length; ++i) {
        bool ok = false;
        // A part such as "3b" does not convert as a whole and so counts as 0, not as 3. An empty
        // version splits into one empty part and compares like "0".
        const qint64 x = i < left.size() ? left.at(i).toLongLong(&ok) : 0;
        const qint64 l = ok ? x : 0;
        ok = false;
        const qint64 y = i < right.size() ? right.at(i).toLongLong(&ok) : 0;
        const qint64 r = ok ? y : 0;
        if (l != r) {
            return l > r ? 1 : -1;
        }
    }
    return 0;
}

// A removal and a normal save use the same endpoint and differ in the JSON they send. The name and
// about texts come from m_nameText and m_aboutText, so the editor must have set them before the
// call.
void AuthProvider::registeraccount(QObject *context, const QString &photoPath, Completion<bool> fn,
                                   bool isRemoveImage) {
    const Completion<bool> done(context, std::move(fn));
    m_isProfileSaved = false;
    // Each save answers for itself: a photo's removal may run beside a name save.
    auto answered = std::make_shared<bool>(false);
    Q_EMIT changed();
    const ordered_json data = isRemoveImage ? ordered_json{{"removeprofileimage", "yes"}}
                                            : ordered_json{{"name", m_nameText.toStdString()},
                                                           {"about", m_aboutText.toStdString()}};
    FormData form;
    // The JSON travels as text in a single form field, for example {"name":"A","about":"B"}. The
    // replace handler puts a substitute character where the text is not valid UTF-8; the default
    // handler would throw instead.
    form.addField(
        QStringLiteral("data"),
        QString::fromStdString(data.dump(-1, ' ', false, ordered_json::error_handler_t::replace)));
    // A removal wins over a given path, so a picture is never uploaded together with a request to
    // remove it.
    const bool withPhoto = !photoPath.isEmpty() && !isRemoveImage;
    if (withPhoto) {
        form.addFile(QStringLiteral("profile_image"), photoPath);
    }
    const QPointer<QObject> screen(context);
    Api::formdatarequest(
        QStringLiteral("update profile Api"), context, true, HttpMethod::post,
        ApiHandler(this,
                   [this, screen, withPhoto, isRemoveImage, answered](const ApiReply &reply) {
                       if (reply.isEmptyText() || !reply.isObject()) {
                           return;
                       }
                       if (!reply.isTrue("status")) {
                           authSnackBar(screen, authReplyMessage(reply));
                           return;
                       }
                       QString photo;
                       // The picture's new address comes from the reply, not from the local path.
                       // It is read before anything is stored, so an unreadable value leaves
                       // preferences and members untouched and done gets false.
                       if (withPhoto) {
                           const auto saved = reply.json.find("data");
                           QString read;
                           if (saved == reply.json.end() || !saved->is_object() ||
                               !signInText(*saved, "profile_photo", read)) {
                               qCDebug(lcAuth) << "APi Responce list lenth error "
                                                  "the profile reply could not be read";
                               return;
                           }
                           photo = read;
                       }
                       m_isProfileSaved = true;
                       *answered = true;
                       PrefUtils::setusername(m_nameText);
                       PrefUtils::setUserAbout(m_aboutText);
                       m_profileAbout = m_aboutText;
                       m_profileName = m_nameText;
                       if (withPhoto) {
                           PrefUtils::setUserImage(photo);
                           m_profilePhotoPath = photo;
                           // Only a save with a picture shows a success notice; for a text-only
                           // save or a removal the caller has to react to done.
                           showsuccess(authReplyMessage(reply));
                       }
                       if (isRemoveImage) {
                           PrefUtils::setUserImage(QString());
                           m_profilePhotoPath.clear();
                       }
                       m_mobileText.clear();
                       m_otpText.clear();
                   }),
        form, QStringLiteral("user/update_profile"), Completion<>(this, [this, done, answered] {
            Q_EMIT changed();
            done(*answered);
        }));
}

// The loading flag covers the whole request and is cleared in the completion, whichever way the
// handler ended.
void AuthProvider::Statelistlist(QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_isStatesLoading = true;
    Q_EMIT changed();
    FormData form;
    form.addField(QStringLiteral("country_id"), QStringLiteral("101"));
    const QPointer<QObject> screen(context);
    auto loaded = std::make_shared<bool>(false);
    Api::formdatarequest(QStringLiteral("Statelistlist Api"), context, true, HttpMethod::post,
                         ApiHandler(this,
                                    [this, screen, loaded](const ApiReply &reply) {
                                        if (reply.isEmptyText() || !reply.isObject()) {
                                            return;
                                        }
                                        if (!reply.isTrue("status")) {
                                            authSnackBar(screen, authReplyMessage(reply));
                                            return;
                                        }
                                        auto read = StateListModel::fromJson(reply.json);
                                        // An accepted reply that cannot be parsed ends without a
                                        // notice or log entry. The states from an earlier load
                                        // stay available, and done gets false.
                                        if (!read) {
                                            return;
                                        }
                                        m_stateReply = std::move(read).value();
                                        // Both members are set from the same reply, so states()
                                        // and stateReply() belong together.
                                        m_states = m_stateReply->results;
                                        *loaded = true;
                                    }),
                         form, QStringLiteral("common/statelistlist"),
                         Completion<>(this, [this, loaded, done] {
                             m_isStatesLoading = false;
                             Q_EMIT changed();
                             done(*loaded);
                         }));
}

void AuthProvider::Submitreview(QObject *context, const QString &rating, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // Needed for m_installedVersion, which the form sends as "appVersion".
    getDeviceInfo();
    m_isSendingFeedback = true;
    // Reset before sending because the completion reports this member to done; a value left from
    // an earlier feedback would otherwise pass for success.
    m_isFeedbackSent = false;
    Q_EMIT changed();
    FormData form;
    form.addField(QStringLiteral("description"), m_feedbackText);
    form.addField(QStringLiteral("rate"), rating);
    form.addField(QStringLiteral("appVersion"), m_installedVersion);
    const QPointer<QObject> screen(context);
    Api::formdatarequest(
        QStringLiteral("submitfeedback Api"), context, true, HttpMethod::post,
        ApiHandler(this,
                   [this, screen](const ApiReply &reply) {
                       if (reply.isEmptyText() || !reply.isObject()) {
                           return;
                       }
                       if (!reply.isTrue("status")) {
                           // This endpoint names its error "msg".
                           authNotice(screen, Notice::Kind::Toast, authReplyMessage(reply, "msg"));
                           return;
                       }
                       m_isSendingFeedback = false;
                       m_isFeedbackSent = true;
                       // The text is emptied only once the server took it, so after a failure the
                       // user can send it again without retyping.
                       m_feedbackText.clear();
                       // QStringLiteral works at compile time, so a build that defines
                       // TANDIRO_STORE_RATING_URL has to give it as a quoted string literal.
                       const QString storePage = QStringLiteral(TANDIRO_STORE_RATING_URL);
                       if (!storePage.isEmpty()) {
                           BrowserOpener::open(storePage);
                       }
                   }),
        form, QStringLiteral("common/submitfeedback"), Completion<>(this, [this, done] {
            m_isSendingFeedback = false;
            Q_EMIT changed();
            done(m_isFeedbackSent);
        }));
}
