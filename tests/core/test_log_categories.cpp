// Compiled as a release build compiles the app, whatever this build's own type.
#ifndef NDEBUG
#define NDEBUG
#endif

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcReleaseProbe, "tandiro.test.release")

namespace {

struct Definition {
    QString file;
    QString id;
};

// Every logging category the app and the runner define, read from their sources.
QList<Definition> definitions(QStringList *direct) {
    static const QRegularExpression helper(
        QStringLiteral("^\\s*TANDIRO_LOGGING_CATEGORY\\(\\s*\\w+\\s*,\\s*\"([^\"]+)\"\\s*\\)"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression plain(QStringLiteral("^\\s*Q_LOGGING_CATEGORY\\s*\\("),
                                          QRegularExpression::MultilineOption);
    QList<Definition> found;
    const QString root = QStringLiteral(TANDIRO_SOURCE_DIR);
    for (const char *folder : {"app", "runner"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("engine/LogCategory.h"))) {
                continue;
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QString text = QString::fromUtf8(file.readAll());
            const QString shown = path.mid(root.size() + 1);
            if (plain.match(text).hasMatch()) {
                direct->append(shown);
            }
            for (auto match = helper.globalMatch(text); match.hasNext();) {
                found.append({shown, match.next().captured(1)});
            }
        }
    }
    return found;
}

}  // namespace

class LogCategoriesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QLoggingCategory::setFilterRules(QString()); }

    void aReleaseCategoryPrintsNoDebugLines() {
        QVERIFY(!lcReleaseProbe().isDebugEnabled());
        QVERIFY(lcReleaseProbe().isInfoEnabled());
        QVERIFY(lcReleaseProbe().isWarningEnabled());
        // A rule still turns them on, for someone chasing a fault in the field.
        QLoggingCategory::setFilterRules(QStringLiteral("tandiro.test.release.debug=true"));
        QVERIFY(lcReleaseProbe().isDebugEnabled());
    }

    void everyCategoryIsDefinedForRelease() {
        QStringList direct;
        const QList<Definition> found = definitions(&direct);
        QVERIFY2(direct.isEmpty(), qPrintable(QStringLiteral("defined without the helper: ") +
                                              direct.join(QStringLiteral(", "))));
        QStringList ids;
        for (const Definition &definition : found) {
            ids.append(definition.id);
            // The category as the helper defines it under NDEBUG, by its real name.
            const QByteArray id = definition.id.toUtf8();
            const QLoggingCategory category(id.constData(), TANDIRO_LOG_THRESHOLD);
            QVERIFY2(!category.isDebugEnabled(), qPrintable(definition.file));
            QVERIFY2(category.isInfoEnabled(), qPrintable(definition.file));
        }
        // The ones that print connection details are among them.
        for (const char *id : {"tandiro.api", "tandiro.socket", "tandiro.socket.manager",
                               "tandiro.updater", "tandiro.runner.updater"}) {
            QVERIFY2(ids.contains(QLatin1String(id)), id);
        }
    }
};

int main(int argc, char **argv) {
    // The test environment quiets debug lines by a rule; this test asks what a category
    // does with no rule at all.
    qunsetenv("QT_LOGGING_RULES");
    qunsetenv("QT_LOGGING_CONF");
    QCoreApplication app(argc, argv);
    LogCategoriesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_log_categories.moc"
