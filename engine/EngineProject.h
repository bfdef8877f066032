#pragma once

#include <QString>
#include <QStringList>

namespace engine {

// What the engine is asked to load. Paths are relative to the executable's folder
// unless absolute.
struct EngineProject {
    QString assetsPath;          // data/assets
    QString icuDataPath;         // data/icudtl.dat (unused: Qt uses the system ICU)
    QString appLibraryPath;      // data/libapp.so
    QString entrypoint;          // empty selects the default entry point
    QStringList entrypointArgs;  // command-line arguments without the program path
};

}  // namespace engine
