#pragma once

#include <QString>

// The folders this device keeps files in, resolved once at start-up.
class DeviceStorage {
public:
    // Resolves the documents and temporary folders and creates the media folder when
    // missing. False when the folders are set already (a second call) or the media
    // folder cannot be created.
    static bool init(QString *error = nullptr);
    static bool initialised();

    static QString documentsPath();
    static QString temporaryPath();
    // The media root the media screens use (Directories::mainMediaDir).
    static QString mediaPath();
};
