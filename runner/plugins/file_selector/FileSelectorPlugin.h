#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace engine {
class PluginRegistrar;
}

namespace runner {

// What the app asks the file chooser for.
struct FileSelectorRequest {
    QString initialDirectory;
    QStringList nameFilters;  // "Images (*.png *.jpg)", one per accepted group
    bool multiple = false;
};

// Shows a chooser and hands back the chosen paths, none when cancelled. Called on the UI
// thread; it must not block.
using FileChooser =
    std::function<void(const FileSelectorRequest &, std::function<void(QStringList)>)>;

// The desktop's own file dialog, opened without blocking.
FileChooser dialogFileChooser();

// Answers "openFile" (a path, or null when cancelled) and "openFiles" (a list) on the
// file selector channel. Arguments: acceptedTypeGroups [{label, extensions}] and
// initialDirectory, both optional. Tests pass their own chooser.
void registerFileSelectorPlugin(engine::PluginRegistrar *registrar, FileChooser chooser = {});

}  // namespace runner
