/*
 * Turns a list of shortcut configurations into one JSON message for the native side, or asks that
 * side to clear them. setupAppShortcuts() supplies two fixed entries to updateShortcuts(), which
 * sends what shortcutsMessage() builds; removeAllShortcuts() handles its reply the same way. In
 * both, the reply is logged and its ok() becomes the value given to the caller's completion.
 */
#include "core/shell/AppShortcutManager.h"

#include <QFile>
#include <QLoggingCategory>

#include "core/async/Completion.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/shell/NativeChannels.h"
#include "engine/ChannelNames.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcShortcuts, "tandiro.shortcuts")

using engine::Json;

namespace {
const Provider<AppShortcutManager> appShortcutManager{
    "appShortcutManager", [] { return new AppShortcutManager(NativeChannels::messenger()); }};
}  // namespace

AppShortcutManager &AppShortcutManager::instance() {
    return *appContainer().read(appShortcutManager);
}

AppShortcutManager::AppShortcutManager(engine::BinaryMessenger *messenger, QObject *parent)
    : QObject(parent),
      m_channel(messenger, QLatin1String(engine::channels::kAppShortcuts),
                engine::BinaryMessenger::Side::App) {}

// Only the labels vary: a repeated call sends the same two ids with new text, pos first and
// profile second.
void AppShortcutManager::setupAppShortcuts(const QString &posLabel, const QString &profileLabel,
                                           QObject *context, Completion<bool> done) {
    updateShortcuts(
        {{QStringLiteral("pos"), posLabel, QStringLiteral("assets/svg/shortcut/pos-outline.png"),
          QStringLiteral("ic_shortcut_pos")},
         {QStringLiteral("profile"), profileLabel,
          QStringLiteral("assets/svg/shortcut/profile.png"),
          QStringLiteral("ic_shortcut_profile")}},
        context, std::move(done));
}

// Entries keep the order of the list. Because the list starts as Json::array(), no shortcuts gives
// {"shortcuts": []} rather than a null value.
Json AppShortcutManager::shortcutsMessage(const QList<ShortcutConfig> &shortcuts) {
    Json list = Json::array();
    for (const ShortcutConfig &shortcut : shortcuts) {
        Json entry{{"id", shortcut.id.toStdString()}, {"label", shortcut.label.toStdString()}};
        QFile icon(AppPaths::asset(shortcut.iconAsset));
        if (icon.open(QIODevice::ReadOnly)) {
            // JSON has no type for raw bytes, so the image travels as base64 text: a 3-byte file
            // becomes 4 characters.
            entry["iconBase64"] = icon.readAll().toBase64().toStdString();
        } else {
            qCDebug(lcShortcuts).noquote()
                << "Icon load failed for " + shortcut.id + ": " + icon.errorString();
        }
        // Set whether or not the file opened, so the entry still names an icon when iconBase64 is
        // missing.
        entry["icon"] = shortcut.iconName.toStdString();
        list.push_back(std::move(entry));
    }
    return Json{{"shortcuts", std::move(list)}};
}

void AppShortcutManager::updateShortcuts(const QList<ShortcutConfig> &shortcuts, QObject *context,
                                         Completion<bool> done) {
    // Binds done to context before the call goes out; the reply handler holds its own copy, as it
    // can run after this method has returned.
    Completion<bool> completion(context, std::move(done));
    // Taken now because the handler needs just the number; capturing the list by reference could
    // outlive the caller's object.
    const auto count = shortcuts.size();
    NativeChannels::invoke(
        m_channel, this, QStringLiteral("setDynamicShortcuts"), shortcutsMessage(shortcuts),
        [count, completion](const engine::MethodResponse &response) {
            if (response.ok()) {
                qCDebug(lcShortcuts).noquote() << "Shortcuts updated: " + QString::number(count);
            } else {
                qCDebug(lcShortcuts).noquote()
                    << "Failed to push shortcuts to native: " + NativeChannels::describe(response);
            }
            // Reached after a failure too, so the caller gets false instead of no answer.
            completion(response.ok());
        });
}

// Sends null as the arguments, where updateShortcuts() sends an object.
void AppShortcutManager::removeAllShortcuts(QObject *context, Completion<bool> done) {
    Completion<bool> completion(context, std::move(done));
    NativeChannels::invoke(m_channel, this, QStringLiteral("clearDynamicShortcuts"), nullptr,
                           [completion](const engine::MethodResponse &response) {
                               if (response.ok()) {
                                   qCDebug(lcShortcuts) << "All dynamic shortcuts removed";
                               } else {
                                   qCDebug(lcShortcuts).noquote()
                                       << "Failed to remove shortcuts: " +
                                              NativeChannels::describe(response);
                               }
                               completion(response.ok());
                           });
}
