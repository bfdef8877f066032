#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

#include "core/theme/AppFonts.h"
#include "faces/ShippedFaces.h"

// The shipped faces nobody asked for come in over later turns, a few a turn, and a face
// asked for meanwhile is there at once.
class AppFontsTest : public QObject {
    Q_OBJECT

    QStringList m_files;

    int registered() const {
        int count = 0;
        for (const QString &file : m_files) {
            count += ShippedFaces::isAdded(file) ? 1 : 0;
        }
        return count;
    }

private Q_SLOTS:
    void initTestCase() {
        const QDir fonts(qEnvironmentVariable("TANDIRO_BIN") +
                         QStringLiteral("/data/assets/fonts"));
        for (const QString &name : fonts.entryList(
                 {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.woff")},
                 QDir::Files)) {
            // The colour emoji face is the fallbacks' own, registered with them.
            if (!name.startsWith(QStringLiteral("NotoColorEmoji"))) {
                m_files << fonts.filePath(name);
            }
        }
        QVERIFY2(m_files.size() > 20, qPrintable(fonts.path()));
        QCOMPARE(AppFonts::loadFaces(fonts.path()), m_files.size() + 1);
        AppFonts::deferFallbacks();
    }

    void theRestComeInTurns() {
        QCOMPARE(AppFonts::family(QStringLiteral("Manrope")), QStringLiteral("Manrope"));
        const int asked = registered();
        QVERIFY(asked > 0 && asked < m_files.size());

        QElapsedTimer clock;
        clock.start();
        AppFonts::registerRestInTurns();
        const qint64 firstTurnMs = clock.elapsed();
        const int afterOne = registered();
        // Some in the first turn, not all of them.
        QVERIFY2(afterOne > asked && afterOne < m_files.size(),
                 qPrintable(QStringLiteral("%1 of %2 in %3 ms")
                                .arg(afterOne)
                                .arg(m_files.size())
                                .arg(firstTurnMs)));

        // Asked for before its turn: there at once.
        QCOMPARE(AppFonts::family(QStringLiteral("Courier Prime")),
                 QStringLiteral("Courier Prime"));
        QTRY_COMPARE_WITH_TIMEOUT(registered(), m_files.size(), 20000);
        for (const char *face : {"Poppins", "Roboto", "Inter", "Material Icons"}) {
            QCOMPARE(AppFonts::family(QString::fromLatin1(face)), QString::fromLatin1(face));
        }
    }
};

QTEST_MAIN(AppFontsTest)
#include "test_app_fonts.moc"
