#pragma once

#include <QString>
#include <QStringList>

// Registers the face files the app ships with the font database, each once per process, on
// the UI thread. The first library registers the splash's faces before the rest of the app
// is loaded, and the rest must not register them again; each library keeps statics of its
// own, so the record of what is registered lives on the application object.
class ShippedFaces {
public:
    // False when the file cannot be read as a face; true when it is registered now or was.
    static bool add(const QString &path);
    static bool isAdded(const QString &path);
    // Records files registered on another thread; on the UI thread.
    static void markAdded(const QStringList &paths);
};
