#pragma once

#include <QObject>
#include <QString>

#include "core/async/Completion.h"

// The device's picture album on the desktop: pictures are copied into the user's Pictures
// folder under "Tandiro", videos into the Videos folder under "Tandiro". The copy runs off
// the UI thread; done gets whether the file landed.
class PictureAlbum final {
public:
    static void saveImage(const QString &path, QObject *context, Completion<bool> done);
    static void saveVideo(const QString &path, QObject *context, Completion<bool> done);

    static QString imageFolder();
    static QString videoFolder();

    // The copy itself, on the calling thread: a free name in folder ("a.png", "a (1).png",
    // ...), written whole or not at all. Returns the written path, empty on failure.
    static QString copyInto(const QString &path, const QString &folder);
};
