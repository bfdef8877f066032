/*
 * Scripts write faults on the test server over serverPost and serverGet, under the demo token, and
 * offers the fault modes as test rows. Counts run from the last reset, so the order is
 * resetFaults, scriptFault, the write itself, then appliedWrites.
 */
#include "road/support/FaultScripts.h"

#include <QTest>

#include "road/support/RoadSupport.h"

namespace road {

// Both columns must exist before the first row, and each row streams its values in column order:
// the fault, then the bool.
void addFaultRows() {
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<bool>("applies");
    QTest::newRow("applied, then the connection drops") << QJsonObject{{"mode", "drop"}} << true;
    QTest::newRow("applied, answered after the client gave up")
        << QJsonObject{{"mode", "late"}, {"delay", 14000}} << true;
    QTest::newRow("refused before it was applied") << QJsonObject{{"mode", "refuse"}} << false;
    QTest::newRow("a bare 503, not applied")
        << QJsonObject{{"mode", "status"}, {"status", 503}} << false;
    QTest::newRow("applied, then a bare 502")
        << QJsonObject{{"mode", "status"}, {"status", 502}, {"apply", true}} << true;
    QTest::newRow("applied, then a bare 401")
        << QJsonObject{{"mode", "status"}, {"status", 401}, {"apply", true}} << true;
}

void resetFaults() {
    serverPost(QStringLiteral("test/faults/reset"), {{"token", "demo-token"}});
}

bool scriptFault(const QString &route, QJsonObject fault) {
    fault.insert(QStringLiteral("token"), QStringLiteral("demo-token"));
    fault.insert(QStringLiteral("route"), route);
    // Only a JSON true counts; a missing status or an empty answer gives false.
    return serverPost(QStringLiteral("test/faults"), fault)
        .value(QStringLiteral("status"))
        .toBool();
}

int appliedWrites(const QString &route) {
    return serverGet(QStringLiteral("test/faults/applied?token=demo-token&route=") + route)
        .value(QStringLiteral("count"))
        .toInt(-1);
}

}  // namespace road
