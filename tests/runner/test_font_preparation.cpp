#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "runner/platform/PlatformHost.h"

// The first frame's faces registered while the font configuration is read, before the
// application object exists, as the runner starts: Qt's font list must hold them. The
// face is one the system does not have, so only the registration can bring it.
namespace {

constexpr char kFace[] = "poppins-latin-400-normal.woff";

QTemporaryDir *g_assets = nullptr;
runner::PlatformHost *g_host = nullptr;

}  // namespace

class FontPreparationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listedFacesReachTheFontList() {
        const QString face = QDir(g_assets->filePath("fonts")).filePath(kFace);
        // The missing file on the list is not reported as registered.
        QCOMPARE(g_host->awaitPreparation(), QStringList{face});
        QCOMPARE(g_host->awaitPreparation(), QStringList{face});
        QVERIFY(QFontDatabase::hasFamily("Poppins"));
        QFont font("Poppins");
        font.setWeight(QFont::Normal);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Poppins"));
    }
};

int main(int argc, char **argv) {
    QTemporaryDir assets;
    const QString source =
        QDir(qEnvironmentVariable("TANDIRO_BIN"))
            .filePath(QStringLiteral("data/assets/fonts/") + QLatin1String(kFace));
    QFile list(assets.filePath("fonts/first-frame-faces.txt"));
    if (!QDir(assets.path()).mkpath("fonts") ||
        !QFile::copy(source, assets.filePath(QStringLiteral("fonts/") + QLatin1String(kFace))) ||
        !list.open(QIODevice::WriteOnly)) {
        qWarning("cannot set up the assets from %s", qPrintable(source));
        return 1;
    }
    list.write(QByteArray("missing.ttf\n") + kFace + "\n");
    list.close();
    const std::unique_ptr<runner::PlatformHost> host = runner::PlatformHost::create();
    // An absolute path stands for itself beside the executable.
    host->prepareProcess(assets.path());
    g_assets = &assets;
    g_host = host.get();
    QGuiApplication app(argc, argv);
    FontPreparationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_font_preparation.moc"
