/*
 * Gives each session, user and display setting its own typed accessor over PrefStore, with the key
 * name and the default fixed in one place. Two large values, the module catalogue and the
 * permission list, go through cachedReply() and storeReply() to the ReplyCache instead. Those
 * helpers also move a value still found under the old preference key, so that only one copy
 * remains. JSON text is stored as given and is parsed and checked on each read.
 */
#include "core/preferences/PrefUtils.h"

#include "core/preferences/PrefStore.h"
#include "core/preferences/ReplyCache.h"

#include "models/rules/JsonInstances.h"

namespace {

using PrefJson = nlohmann::ordered_json;

// Empty means the text is not JSON at all. The text "null" decodes well and gives a JSON null, so
// callers still have to check the kind of the value.
std::optional<PrefJson> decode(const QByteArray &text) {
    PrefJson value = PrefJson::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

// Whole replies live in the reply cache under the name of their old preference key.
// Older builds kept them in the preference file: the first read takes the value over.
void takeOverOldKey(const QString &name) {
    // Asks for the key and not for a text, so that a value of the wrong type is found and dropped
    // below as well.
    if (!PrefStore::contains(name)) {
        return;
    }
    const auto old = PrefStore::getString(name);
    // The old key goes only once the cache has written the text to disk. If that write fails the
    // key stays, and the next read tries again. A value that is not text has nothing to take over
    // and is simply removed.
    if (!old || ReplyCache::put(name, old->toUtf8())) {
        PrefStore::remove(name);
    }
}

// The check for an old key runs on each read but only looks into memory, so it costs little once
// the key is gone.
std::optional<QByteArray> cachedReply(const QString &name) {
    takeOverOldKey(name);
    return ReplyCache::get(name);
}

void storeReply(const QString &name, const QString &jsonText) {
    ReplyCache::put(name, jsonText.toUtf8());
    // Without this the next read would find the old key and put its text over the reply just
    // stored.
    PrefStore::remove(name);  // an old copy would only be stale now
}

}  // namespace

// Defines the getter and setter of one text key together, so both are sure to use the same key.
#define TANDIRO_TEXT_PREF(getter, setter, key)     \
    std::optional<QString> PrefUtils::getter() {   \
        return PrefStore::getString(key);          \
    }                                              \
    void PrefUtils::setter(const QString &value) { \
        PrefStore::setString(key, value);          \
    }

TANDIRO_TEXT_PREF(getToken, setToken, QStringLiteral("token"))
TANDIRO_TEXT_PREF(getUserId, setUserId, QStringLiteral("userId"))
TANDIRO_TEXT_PREF(getdeviceId, setdeviceId, QStringLiteral("deviceId"))
TANDIRO_TEXT_PREF(getMobile, setMobile, QStringLiteral("mobile"))
TANDIRO_TEXT_PREF(getusername, setusername, QStringLiteral("username"))
TANDIRO_TEXT_PREF(getUserImage, setUserImage, QStringLiteral("userImage"))
TANDIRO_TEXT_PREF(getUserAbout, setUserAbout, QStringLiteral("userAbout"))
TANDIRO_TEXT_PREF(getreferralcode, setreferralcode, QStringLiteral("referralcode"))
TANDIRO_TEXT_PREF(getLastSelectedBusinessId, setLastSelectedBusinessId,
                  QStringLiteral("lastSelectedBusinessId"))
TANDIRO_TEXT_PREF(getLastStatusDeleteSyncCursor, setLastStatusDeleteSyncCursor,
                  QStringLiteral("last_status_delete_sync_cursor"))

#undef TANDIRO_TEXT_PREF

std::optional<QString> PrefUtils::getcountry() {
    return PrefStore::getString(QStringLiteral("country"));
}
void PrefUtils::setcountry() {
    PrefStore::setString(QStringLiteral("country"), QStringLiteral("+91"));
}

// Empty tells a key that was not set from one that holds false.
std::optional<bool> PrefUtils::getType() {
    return PrefStore::getBool(QStringLiteral("type"));
}
void PrefUtils::setType() {
    PrefStore::setBool(QStringLiteral("type"), true);
}

bool PrefUtils::getIsAdmin() {
    // A value that is not a boolean counts as absent too, so the text "true" reads as false here.
    return PrefStore::getBool(QStringLiteral("is_admin")).value_or(false);
}
void PrefUtils::setIsAdmin(bool value) {
    PrefStore::setBool(QStringLiteral("is_admin"), value);
}

std::optional<bool> PrefUtils::getIsPOS() {
    return PrefStore::getBool(QStringLiteral("isPOS"));
}

bool PrefUtils::getIsGridView() {
    // The default applies until a choice has been stored, and also when the stored value is not a
    // boolean.
    return PrefStore::getBool(QStringLiteral("isGridView")).value_or(true);
}
void PrefUtils::setIsGridView(bool value) {
    PrefStore::setBool(QStringLiteral("isGridView"), value);
}

QString PrefUtils::getlanguage() {
    return PrefStore::getString(QStringLiteral("changelanguage")).value_or(QStringLiteral("en"));
}
void PrefUtils::setlanguage(const QString &value) {
    PrefStore::setString(QStringLiteral("changelanguage"), value);
}

std::optional<QString> PrefUtils::getprimarycolor() {
    const auto value = PrefStore::getString(QStringLiteral("primarycolor"));
    if (!value || value->toUpper() == QLatin1String("NULL")) {
        return std::nullopt;
    }
    return value;
}
void PrefUtils::setprimarycolor(const QString &value) {
    PrefStore::setString(QStringLiteral("primarycolor"), value);
}

std::optional<bool> PrefUtils::getIsDarkTheme() {
    return PrefStore::getBool(QStringLiteral("isDarkTheme"));
}
// Keeps three states apart: dark, light and no choice. After a removal getIsDarkTheme() answers
// empty again.
void PrefUtils::setTheme(std::optional<bool> value) {
    if (value) {
        PrefStore::setBool(QStringLiteral("isDarkTheme"), *value);
    } else {
        PrefStore::remove(QStringLiteral("isDarkTheme"));
    }
}

std::optional<PrefJson> PrefUtils::get_modules_catalog() {
    const QString name = QStringLiteral("modules_catalog");
    const auto text = cachedReply(name);
    // Empty text is answered as absent before it reaches decode(), which would fail on it and have
    // the entry removed.
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    auto value = decode(*text);
    if (!value) {
        // Text that does not parse would fail on each later read as well; once removed, the answer
        // is a plain absent.
        ReplyCache::remove(name);
        return std::nullopt;
    }
    if (!value->is_object()) {
        return std::nullopt;  // it stays: it is only of the wrong kind
    }
    return value;
}
void PrefUtils::set_modules_catalog(const QString &jsonText) {
    storeReply(QStringLiteral("modules_catalog"), jsonText);
}

PrefJson PrefUtils::get_permission() {
    const QString name = QStringLiteral("permission");
    const auto text = cachedReply(name);
    if (!text || text->isEmpty()) {
        return PrefJson::array();
    }
    auto value = decode(*text);
    // Stricter than the catalogue: valid JSON of another kind, such as {}, is removed too. Callers
    // get an empty list and can loop over the result without a check.
    if (!value || !value->is_array()) {
        ReplyCache::remove(name);
        return PrefJson::array();
    }
    return *value;
}
void PrefUtils::set_permission(const QString &jsonText) {
    storeReply(QStringLiteral("permission"), jsonText);
}

void PrefUtils::set_last_delete_sync() {
    PrefStore::setString(QStringLiteral("last_delete_sync"), QStringLiteral("1970-01-01 00:00:00"));
}

// When the key is absent nothing is written to the file.
void PrefUtils::clear_sync_cursor() {
    PrefStore::remove(QStringLiteral("msg_sync_cursor"));
}

void PrefUtils::clearPrefs() {
    PrefStore::clear();  // the cached replies go with it
}
