/*
 * Stores what a plugin is given; the window pointer clears itself when the window is destroyed.
 */
#include "engine/PluginRegistrar.h"

namespace engine {

PluginRegistrar::PluginRegistrar(QString name, BinaryMessenger *messenger, QWidget *window)
    : m_name(std::move(name)), m_messenger(messenger), m_window(window) {}

}  // namespace engine
