#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>
#include <optional>

// One accessor per key of the session, the user and the display. Reads answer at
// once from memory; writes reach the file before they return. The module catalogue and
// the device's rights are whole replies: they live in the ReplyCache, not in the
// preference file, under the names of their keys.
class PrefUtils {
public:
    static std::optional<QString> getToken();
    static void setToken(const QString &value);
    static std::optional<QString> getUserId();
    static void setUserId(const QString &value);
    static std::optional<QString> getdeviceId();
    static void setdeviceId(const QString &value);
    static std::optional<QString> getMobile();
    static void setMobile(const QString &value);
    static std::optional<QString> getusername();
    static void setusername(const QString &value);
    static std::optional<QString> getUserImage();
    static void setUserImage(const QString &value);
    static std::optional<QString> getUserAbout();
    static void setUserAbout(const QString &value);
    static std::optional<QString> getreferralcode();
    static void setreferralcode(const QString &value);
    static std::optional<QString> getcountry();
    static void setcountry();  // always "+91"
    static std::optional<bool> getType();
    static void setType();     // always true: the session came from QR device linking
    static bool getIsAdmin();  // false when absent
    static void setIsAdmin(bool value);
    static std::optional<bool> getIsPOS();
    static std::optional<QString> getLastSelectedBusinessId();
    static void setLastSelectedBusinessId(const QString &value);
    static bool getIsGridView();  // true when absent
    static void setIsGridView(bool value);
    static QString getlanguage();  // "en" when absent
    static void setlanguage(const QString &value);
    static std::optional<QString> getprimarycolor();  // absent also for "null" in any case
    static void setprimarycolor(const QString &value);
    static std::optional<bool> getIsDarkTheme();
    static void setTheme(std::optional<bool> value);  // absent removes the key
    static std::optional<nlohmann::ordered_json> get_modules_catalog();
    static void set_modules_catalog(const QString &jsonText);
    static nlohmann::ordered_json get_permission();  // always a list
    static void set_permission(const QString &jsonText);
    static std::optional<QString> getLastStatusDeleteSyncCursor();
    static void setLastStatusDeleteSyncCursor(const QString &value);
    static void set_last_delete_sync();  // always "1970-01-01 00:00:00"
    static void clear_sync_cursor();     // removes "msg_sync_cursor"
    static void clearPrefs();            // removes every key, other subsystems' included
};
