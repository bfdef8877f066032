#pragma once

#include <QString>
#include <QStringList>

#include <thread>

// The faces the splash's picture draws with, registered on a thread of their own while the
// picture's widgets are made, and the system's font list read after them: the font database
// reads every face again once a face is added, so the shipped ones go in before it is read
// at all. The database locks itself; the first text measured waits for it. Manrope becomes
// the default face, as the body makes it.
class SplashFaces final {
public:
    // assetsDirectory: where the shipped faces lie, in fonts/.
    explicit SplashFaces(const QString &assetsDirectory);
    ~SplashFaces();
    SplashFaces(const SplashFaces &) = delete;
    SplashFaces &operator=(const SplashFaces &) = delete;

    // Waits for the thread and records its faces as registered (ShippedFaces), so the body
    // does not register them again. On the UI thread.
    void finish();

private:
    std::thread m_thread;
    QStringList m_registered;  // written by the thread
};
