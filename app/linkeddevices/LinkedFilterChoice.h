#pragma once

#include <QList>
#include <QString>

// The choice the linked-device filter sheet works on before it is applied: the chosen
// operating systems in the order they were chosen, and the active-since period.
struct LinkedFilterChoice {
    QList<int> systems;  // 0 all, 1 Android, 2 iOS, 3 Windows, 4 macOS
    int period = 0;

    // The chip of 0 toggles between "all" and nothing; another chip toggles itself and
    // always drops "all".
    void tapSystem(int code);
    void tapPeriod(int code) { period = code; }
    bool systemChosen(int code) const { return systems.contains(code); }
    // "all" with nothing chosen or "all" among them, else the chosen texts joined by ",".
    QString deviceOsForApi() const;

    // The text each system travels as.
    static QString systemText(int code);
};
