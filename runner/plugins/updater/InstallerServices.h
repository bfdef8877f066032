#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace runner {

// What the self-updater needs of the system to run a downloaded installer: a check of
// the installer's publisher signature, a detached start, and a start with
// administrator rights when the direct one is refused. The program and each of its
// arguments always travel separately; nothing is handed to a shell.
class InstallerServices {
public:
    struct Outcome {
        bool ok = false;
        QString code;     // for a failure: "untrusted", "unsupported", "start_failed"...
        QString message;  // for the user
        qint64 systemError = 0;
        QString signer;  // the verified publisher
    };

    virtual ~InstallerServices() = default;

    // ok only when the file's embedded signature is valid, chains to a trusted root and
    // comes from the expected publisher: the signing certificate's SHA-1 thumbprint when
    // one is given, else its name. Where the system allows it the verified file is held
    // so that nobody can change it, and a start runs that same file.
    virtual Outcome verify(const QString &path, const QString &publisher,
                           const QString &thumbprint) = 0;
    virtual Outcome start(const QString &path, const QStringList &arguments) = 0;
    virtual Outcome startElevated(const QString &path, const QStringList &arguments) = 0;

    static std::unique_ptr<InstallerServices> create();
};

}  // namespace runner
