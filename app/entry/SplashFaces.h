#pragma once

#include <QString>
#include <QStringList>

// Makes Manrope the default face, as the body makes it; before the picture's widgets are
// made, so they take it from the start. Reads no font, so it need not wait for the host.
void useSplashFace();

// Makes the faces the splash's picture draws with (engine/FirstFrameFaces.h) known to the
// font database before any text is measured. Where the host registered a face already,
// while it read the font configuration, it is only recorded (ShippedFaces); the others are
// registered here. Text measured while a face is still being added would settle on another
// face for good, and the database reads every face again once a face is added after its
// first read. On the UI thread, once the host's preparation is done; prepared: the files
// it registered.
void registerSplashFaces(const QString &assetsDirectory, const QStringList &prepared);
