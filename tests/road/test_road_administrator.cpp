#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "core/preferences/PrefUtils.h"
#include "road/support/RoadSupport.h"
#include "settings/ServerHealth.h"

using namespace road;

// The administrator's morning look at the server: signed in with the administrator's
// number, the dashboard's settings, the health row; the page reads this machine's figures.
class RoadAdministratorTest : public QObject {
    Q_OBJECT

    RoadApp m_app;

    static QString textOf(QWidget *root, const QString &name) {
        auto *label = root != nullptr ? root->findChild<QLabel *>(name) : nullptr;
        return label != nullptr ? label->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        const QString error = m_app.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(m_app.signIn(QStringLiteral("9800000001")));
    }

    void serverHealth() {
        QVERIFY(clickNamed(QStringLiteral("DashboardSettings")));
        // The rows are made again as the settings load: the row on screen when tapped is.
        QVERIFY(tapShown(QStringLiteral("SettingsRow:serverHealth"), 15000));
        const QPointer<ServerHealth> page = shownOf<ServerHealth>(15000);
        QVERIFY(page);
        const QJsonObject health = serverGet(QStringLiteral("server/health"),
                                             PrefUtils::getToken().value_or(QString()).toUtf8());
        QCOMPARE(health.value(QStringLiteral("status")).toString(), QStringLiteral("OK"));
        const QJsonObject memory = health.value(QStringLiteral("memory")).toObject();
        // The machine's memory, as the server reads it; the score and its word of this
        // machine, not a fixed "100 HEALTHY".
        const QString total =
            QString::number(memory.value(QStringLiteral("total_mb")).toDouble() / 1024, 'f', 1);
        QTRY_VERIFY_WITH_TIMEOUT(textOf(page, QStringLiteral("HealthKpiSub:memory"))
                                     .endsWith(total + QStringLiteral(" GB")),
                                 15000);
        const QString status = textOf(page, QStringLiteral("HealthKpiSub:health"));
        QVERIFY2(QStringList({"GOOD", "FAIR", "POOR"}).contains(status), qPrintable(status));
        const double score = textOf(page, QStringLiteral("HealthKpiValue:health")).toDouble();
        QVERIFY(qAbs(score - health.value(QStringLiteral("availability"))
                                 .toObject()
                                 .value(QStringLiteral("health_score"))
                                 .toDouble()) < 15);
        QCOMPARE(textOf(page, QStringLiteral("HealthKpiValue:uptime")),
                 QString::number(health.value(QStringLiteral("os"))
                                     .toObject()
                                     .value(QStringLiteral("uptime_days"))
                                     .toInt()));
        QVERIFY(m_app.shot(QStringLiteral("server-health")));
    }
};

QTEST_MAIN(RoadAdministratorTest)
#include "test_road_administrator.moc"
