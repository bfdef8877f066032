#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A debug route for label printer work: draws a built-in template with sample values and
// sends it to a raw TCP printer address, with no screen in between.
//
//   Tandiro --send-label=HOST:PORT --label-template=N [--label-stream=native|bitmap|escpos]
//           [--label-png=FILE]
//
// The stream is native TSPL unless told otherwise; FILE gets the label's picture as PNG.
class LabelDebugSend {
public:
    static QString commandLineSwitch() { return QStringLiteral("--send-label"); }
    static bool wanted(const QStringList &arguments);

    // Builds and sends; `finished` gets the process's exit code (0 sent, 1 not) and a line
    // saying what happened.
    static void run(const QStringList &arguments,
                    std::function<void(int exitCode, const QString &report)> finished);
};
