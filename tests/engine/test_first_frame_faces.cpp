/*
 * Writes a list file into a temporary assets folder and checks that engine::firstFrameFaces turns
 * its lines into full paths under fonts, in the order of the list.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "engine/FirstFrameFaces.h"

// The list of the first frame's faces, which the host reads before anything else runs.
class FirstFrameFacesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsNamesOfTheFontsFolderOnly_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("in order, blank and comment lines skipped")
            << QByteArray("# first\nB.ttf\n\n  A.otf  \n#C.ttf\n") << QStringList{"B.ttf", "A.otf"};
        // The carriage return must go too, or the first name would end in "\r" and match no file.
        QTest::newRow("Windows line ends")
            << QByteArray("A.ttf\r\nB.ttf\r\n") << QStringList{"A.ttf", "B.ttf"};
        // A name never reaches outside the folder.
        QTest::newRow("paths left out")
            << QByteArray("../x.ttf\n/etc/y.ttf\nsub/z.ttf\nsub\\w.ttf\n..\n.\nok.ttf\n")
            << QStringList{"ok.ttf"};
        // Here the file exists with no bytes; noListNoFaces covers the file that is not there.
        QTest::newRow("empty list") << QByteArray() << QStringList{};
    }

    void readsNamesOfTheFontsFolderOnly() {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, names);
        QTemporaryDir assets;
        QVERIFY(QDir(assets.path()).mkpath("fonts"));
        QFile file(assets.filePath("fonts/first-frame-faces.txt"));
        // Opened without the Text flag, so the rows' line ends are written byte for byte on any
        // platform.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(list);
        // Closed before the read, so the buffered bytes are in the file by then.
        file.close();
        QStringList expected;
        for (const QString &name : names) {
            expected << QDir(assets.filePath("fonts")).filePath(name);
        }
        QCOMPARE(engine::firstFrameFaces(assets.path()), expected);
    }

    void noListNoFaces() {
        QTemporaryDir assets;
        QCOMPARE(engine::firstFrameFaces(assets.path()), QStringList{});
        QCOMPARE(engine::firstFrameFaces(QString()), QStringList{});
    }
};

// Only files and strings are used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(FirstFrameFacesTest)
#include "test_first_frame_faces.moc"
