#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

#include "engine/MethodChannel.h"

namespace engine {
class PluginRegistrar;
}

namespace runner {

// The tray icon and its keyed context menu. Clicks go to the application as
// "onTrayIconMouseDown", "onTrayIconRightMouseDown" and "onTrayMenuItemClick" {key};
// "popUpContextMenu" opens the menu where the pointer is.
class SystemTrayPlugin final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemTrayPlugin)
public:
    static SystemTrayPlugin *registerWith(engine::PluginRegistrar *registrar);

    SystemTrayPlugin(engine::PluginRegistrar *registrar, QObject *parent);
    ~SystemTrayPlugin() override;

    // Acts as if the user chose the menu item; false when the menu has no such key.
    bool clickMenuItem(const QString &key);

private:
    void handle(const engine::MethodCall &call, const engine::MethodResult &result);
    void setMenu(const engine::Json &items);
    QSystemTrayIcon *icon();

    engine::MethodChannel m_channel;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
};

}  // namespace runner
