#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "engine/EngineExport.h"

namespace engine {

class BinaryMessenger;

// What a native plugin gets at registration: the platform side of the messenger
// and the top-level window it may watch (close requests, focus, visibility).
class TANDIRO_ENGINE_EXPORT PluginRegistrar {
public:
    PluginRegistrar(QString name, BinaryMessenger *messenger, QWidget *window);

    const QString &name() const { return m_name; }
    BinaryMessenger *messenger() const { return m_messenger; }
    QWidget *window() const { return m_window.data(); }

private:
    QString m_name;
    BinaryMessenger *m_messenger;
    QPointer<QWidget> m_window;
};

}  // namespace engine
