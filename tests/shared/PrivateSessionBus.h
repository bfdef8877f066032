#pragma once

#include <QByteArray>
#include <QString>

namespace shoptest {

// The configuration of a session bus of the test's own, listening in dir: any name may be
// owned and every message seen, so a test can play the desktop's services on it.
inline QByteArray privateSessionBusConfig(const QString &dir) {
    return QStringLiteral(
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=%1</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n")
        .arg(dir)
        .toUtf8();
}

}  // namespace shoptest
