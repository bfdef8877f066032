/*
 * Drives a tray icon and its menu from channel calls, and sends clicks back over the same channel.
 * Icon and menu are made on demand and can be dropped and made again while the plugin lives on.
 * The icon points at the menu without owning it, so a new menu has to be handed to the icon each
 * time.
 */
#include "runner/plugins/system_tray/SystemTrayPlugin.h"
#include "engine/ChannelArguments.h"

#include <QCursor>
#include <QFileInfo>
#include <QIcon>

#include "engine/ChannelNames.h"
#include "engine/PluginRegistrar.h"

namespace runner {

SystemTrayPlugin *SystemTrayPlugin::registerWith(engine::PluginRegistrar *registrar) {
    // The window becomes the QObject parent and deletes the plugin with itself, so the caller must
    // not delete the returned pointer while the window owns it.
    return new SystemTrayPlugin(registrar, registrar->window());
}

SystemTrayPlugin::SystemTrayPlugin(engine::PluginRegistrar *registrar, QObject *parent)
    : QObject(parent),
      m_channel(registrar->messenger(), QLatin1String(engine::channels::kSystemTray),
                engine::BinaryMessenger::Side::Platform) {
    // The handler may be called after the plugin is destroyed. The QPointer is null by then, and
    // the call gets an error instead of reaching a dead object.
    QPointer<SystemTrayPlugin> self(this);
    m_channel.setMethodCallHandler(
        [self](const engine::MethodCall &call, engine::MethodResult result) {
            if (!self) {
                result.error(QStringLiteral("gone"), QStringLiteral("The tray is gone"));
                return;
            }
            self->handle(call, result);
        });
}

SystemTrayPlugin::~SystemTrayPlugin() = default;

// Makes the icon on first need and connects its clicks then, so one made again after "destroy"
// reports clicks as well. It stays hidden until "setIcon" shows it.
QSystemTrayIcon *SystemTrayPlugin::icon() {
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        connect(
            m_icon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    m_channel.invokeMethod(QStringLiteral("onTrayIconMouseDown"));
                } else if (reason == QSystemTrayIcon::Context) {
                    m_channel.invokeMethod(QStringLiteral("onTrayIconRightMouseDown"));
                }
            });
    }
    return m_icon.get();
}

void SystemTrayPlugin::handle(const engine::MethodCall &call, const engine::MethodResult &result) {
    const QString &m = call.method;
    if (m == QLatin1String("isAvailable")) {
        result.success(QSystemTrayIcon::isSystemTrayAvailable());
    } else if (m == QLatin1String("setIcon")) {
        const QString path = engine::textArgument(call.arguments, "path");
        QIcon image(path);
        // A QIcon made from a path can be non-null although no such file exists, so the file is
        // checked separately.
        if (image.isNull() || !QFileInfo::exists(path)) {
            image = QIcon::fromTheme(QStringLiteral("applications-office"));
        }
        icon()->setIcon(image);
        icon()->show();
        result.success(QSystemTrayIcon::isSystemTrayAvailable());
    } else if (m == QLatin1String("setToolTip")) {
        icon()->setToolTip(engine::textArgument(call.arguments, "text"));
        result.success();
    } else if (m == QLatin1String("setContextMenu")) {
        // Takes either an object with "items" or the bare array. An object without "items" gives
        // an empty menu.
        setMenu(call.arguments.is_object() ? call.arguments.value("items", engine::Json::array())
                                           : call.arguments);
        result.success();
    } else if (m == QLatin1String("popUpContextMenu")) {
        // The desktop usually opens the menu on a right click by itself.
        if (m_menu && !m_menu->isVisible()) {
            m_menu->popup(QCursor::pos());
        }
        result.success();
    } else if (m == QLatin1String("destroy")) {
        m_icon.reset();
        m_menu.reset();
        result.success();
    } else {
        result.notImplemented();
    }
}

void SystemTrayPlugin::setMenu(const engine::Json &items) {
    // Replacing the menu deletes the old one with its actions and their connections.
    m_menu = std::make_unique<QMenu>();
    if (items.is_array()) {
        for (const auto &item : items) {
            if (!item.is_object()) {
                continue;
            }
            if (item.value("separator", false)) {
                m_menu->addSeparator();
                continue;
            }
            const QString key = engine::textArgument(item, "key");
            QAction *action = m_menu->addAction(engine::textArgument(item, "label"));
            // The name is what clickMenuItem() searches for. An item with key "quit" sends {"key":
            // "quit"} when it is triggered.
            action->setObjectName(key);
            connect(action, &QAction::triggered, this, [this, key]() {
                m_channel.invokeMethod(QStringLiteral("onTrayMenuItemClick"),
                                       engine::Json{{"key", key.toStdString()}});
            });
        }
    }
    icon()->setContextMenu(m_menu.get());
}

bool SystemTrayPlugin::clickMenuItem(const QString &key) {
    if (!m_menu) {
        return false;
    }
    for (QAction *action : m_menu->actions()) {
        if (action->objectName() == key) {
            // Goes through the same signal as a real click, so the application gets the same
            // message. With duplicate keys the first item wins.
            action->trigger();
            return true;
        }
    }
    return false;
}

}  // namespace runner
