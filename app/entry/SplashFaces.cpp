#include "entry/SplashFaces.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include "faces/ShippedFaces.h"
#include "splash/SplashLook.h"

SplashFaces::SplashFaces(const QString &assetsDirectory) {
    QFont base = QGuiApplication::font();
    base.setFamilies({QStringLiteral("Manrope")});
    QGuiApplication::setFont(base);
    // A face file that cannot be read leaves the picture in the system's faces, as the
    // body's own registration does.
    const QStringList files = SplashLook::faceFiles(QDir(assetsDirectory).filePath("fonts"));
    m_thread = std::thread([this, files] {
        for (const QString &file : files) {
            if (QFontDatabase::addApplicationFont(file) >= 0) {
                m_registered.append(file);
            }
        }
        QFontDatabase::families();
    });
}

SplashFaces::~SplashFaces() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void SplashFaces::finish() {
    if (m_thread.joinable()) {
        m_thread.join();
        ShippedFaces::markAdded(m_registered);
    }
}
