#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include "core/base/PrivateTemp.h"

// The app's passing files: one folder of this user only, new names no one can guess, and a
// folder someone loosened or swapped for a link is never used as it is.
class PrivateTempTest : public QObject {
    Q_OBJECT

    static QFileDevice::Permissions othersRights(const QString &path) {
        return QFileInfo(path).permissions() &
               (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    }

private Q_SLOTS:
    void aPrivateFolderAndFreshNames() {
        const QString folder = privatetemp::folder();
        QVERIFY(!folder.isEmpty());
        QVERIFY(
            folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)));
        QCOMPARE(othersRights(folder), QFileDevice::Permissions());

        const QString one = privatetemp::newFile(QStringLiteral("camera"), QStringLiteral("jpg"));
        const QString two = privatetemp::newFile(QStringLiteral("camera"), QStringLiteral("jpg"));
        QVERIFY(!one.isEmpty() && !two.isEmpty() && one != two);
        for (const QString &file : {one, two}) {
            QCOMPARE(QFileInfo(file).absolutePath(), folder);
            QVERIFY(QFileInfo(file).fileName().startsWith(QStringLiteral("camera_")));
            QVERIFY(file.endsWith(QStringLiteral(".jpg")));
            QCOMPARE(othersRights(file), QFileDevice::Permissions());
            QVERIFY(QFile::remove(file));
        }
        const QString run = privatetemp::runFolder(QStringLiteral("media"));
        QCOMPARE(QFileInfo(run).absolutePath(), folder);
        QCOMPARE(privatetemp::runFolder(QStringLiteral("media")), run);
        QCOMPARE(othersRights(run), QFileDevice::Permissions());
    }

    // A folder opened to others is closed again before use.
    void aLoosenedFolderIsClosedAgain() {
        const QString folder = privatetemp::folder();
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
        QVERIFY(othersRights(folder) != QFileDevice::Permissions());
        QCOMPARE(privatetemp::folder(), folder);
        QCOMPARE(othersRights(folder), QFileDevice::Permissions());
    }

    // A link put in the folder's place is not followed: no folder, so no file.
    void aLinkInItsPlaceIsRefused() {
        const QString folder = privatetemp::folder();
        QVERIFY(QDir(folder).removeRecursively());
        const QString elsewhere = QDir(QFileInfo(folder).absolutePath()).filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, folder));
        QCOMPARE(privatetemp::folder(), QString());
        QCOMPARE(privatetemp::newFile(QStringLiteral("share"), QStringLiteral("png")), QString());
        QVERIFY(QDir(elsewhere).entryList(QDir::Files).isEmpty());
        QVERIFY(QFile::remove(folder));
        QCOMPARE(privatetemp::folder(), folder);
        QVERIFY(QDir(elsewhere).removeRecursively());
    }
};

QTEST_MAIN(PrivateTempTest)
#include "test_private_temp.moc"
