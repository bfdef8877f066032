#include <QProcess>
#include <QStandardPaths>

#include "runner/plugins/updater/InstallerServices.h"

namespace runner {

namespace {

InstallerServices::Outcome startDetached(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        return {false,
                QStringLiteral("start_failed"),
                process.errorString(),
                qint64(process.error()),
                {}};
    }
    return {true, {}, {}, 0, {}};
}

class LinuxInstallerServices final : public InstallerServices {
public:
    // The installer is a Windows program signed for Windows' trust store; nothing here
    // can check that signature, and an unchecked installer is never run.
    Outcome verify(const QString &, const QString &, const QString &) override {
        return {false,
                QStringLiteral("unsupported"),
                QStringLiteral("Nothing on this system can vouch for a Windows installer: its "
                               "publisher signature can only be checked on Windows"),
                0,
                {}};
    }

    Outcome start(const QString &path, const QStringList &arguments) override {
        return startDetached(path, arguments);
    }

    // pkexec asks the user for administrator rights, as Windows' elevation prompt does.
    Outcome startElevated(const QString &path, const QStringList &arguments) override {
        const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
        if (pkexec.isEmpty()) {
            return {false,
                    QStringLiteral("start_failed"),
                    QStringLiteral("No program here can ask for administrator rights"),
                    0,
                    {}};
        }
        return startDetached(pkexec, QStringList{path} + arguments);
    }
};

}  // namespace

std::unique_ptr<InstallerServices> InstallerServices::create() {
    return std::make_unique<LinuxInstallerServices>();
}

}  // namespace runner
