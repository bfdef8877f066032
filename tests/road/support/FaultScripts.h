#pragma once

#include <QJsonObject>
#include <QString>

namespace road {

// The test server's fault modes as rows of a data-driven test: the fault to script (a
// QJsonObject "fault") and whether the server applies the write under it ("applies").
void addFaultRows();

// The demo user's scripted faults and applied-write counts start over.
void resetFaults();
// The next write of that route (a path below /api/) meets the fault; true once scripted.
bool scriptFault(const QString &route, QJsonObject fault);
// How many writes of that route (and the paths below it) the server applied for the demo
// user since the last reset; -1 when the server did not say.
int appliedWrites(const QString &route);

}  // namespace road
