#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "boot/StartupHost.h"

class MyApp;

// Prepares every process-wide service in a fixed order, then runs the root screen.
// A step that is waited for ends before the next one starts; the watchers it starts
// (printer, connectivity) go on in the background. A failing step stops the
// sequence there and the root screen is never made.
class StartupSequence final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupSequence)
public:
    // Hears "begin:<step>" and "end:<step>" for every step, "failed:<step>", and
    // "tap:<outcome>" for each tapped notification handled.
    using Recorder = std::function<void(const QString &event)>;

    explicit StartupSequence(StartupHost host, QObject *parent = nullptr);

    void setRecorder(Recorder recorder) { m_recorder = std::move(recorder); }

    // Runs once; later calls do nothing.
    void run();

    bool isFinished() const { return m_finished; }
    bool succeeded() const { return m_finished && m_error.isEmpty(); }
    QString failedStep() const { return m_failedStep; }
    QString error() const { return m_error; }
    MyApp *root() const;
    QString language() const { return m_language; }

Q_SIGNALS:
    // Once, when the root screen is up (ok) or a step failed.
    void finished(bool ok);

private:
    // A step calls next exactly once: with an empty text when it succeeded, else with
    // the reason it failed.
    using Next = std::function<void(const QString &error)>;
    struct Step {
        QString name;
        std::function<void(Next next)> run;
    };

    std::vector<Step> steps();
    void runStep(std::size_t index);
    void record(const QString &event) const;

    StartupHost m_host;
    Recorder m_recorder;
    std::vector<Step> m_steps;
    bool m_started = false;
    bool m_finished = false;
    QString m_failedStep;
    QString m_error;
    QString m_language;
    QPointer<MyApp> m_root;
};
