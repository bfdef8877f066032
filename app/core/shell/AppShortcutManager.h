#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "core/async/Completion.h"
#include "core/shell/ShortcutConfig.h"
#include "engine/MethodChannel.h"

namespace engine {
class BinaryMessenger;
}

// Publishes the launcher shortcuts over the native channel "pellumo". Failures are
// only logged; done tells whether the launcher took the call.
class AppShortcutManager final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppShortcutManager)
public:
    static AppShortcutManager &instance();

    explicit AppShortcutManager(engine::BinaryMessenger *messenger, QObject *parent = nullptr);

    // The point-of-sale and profile shortcuts with the given labels; called when the
    // home shell starts and after a change of language.
    void setupAppShortcuts(const QString &posLabel, const QString &profileLabel,
                           QObject *context = nullptr, Completion<bool> done = {});
    void updateShortcuts(const QList<ShortcutConfig> &shortcuts, QObject *context = nullptr,
                         Completion<bool> done = {});
    // Called on sign-out.
    void removeAllShortcuts(QObject *context = nullptr, Completion<bool> done = {});

    // The arguments of "setDynamicShortcuts"; an icon that cannot be read is left out.
    static engine::Json shortcutsMessage(const QList<ShortcutConfig> &shortcuts);

private:
    engine::MethodChannel m_channel;
};
