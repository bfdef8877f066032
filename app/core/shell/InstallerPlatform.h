#pragma once

#include <QString>
#include <QStringList>

#include "core/async/Completion.h"

class QObject;

// What the self-updater needs of the system: checking the installer's publisher
// signature, starting it (directly, or with administrator rights when the direct start
// is refused) and ending the application. Each answer comes once, on the UI thread,
// unless the context has been destroyed.
class InstallerPlatform {
public:
    struct Result {
        bool ok = false;
        QString message;         // what went wrong
        qint64 systemError = 0;  // the system's error code of a failed start
    };
    using Done = Completion<Result>;

    virtual ~InstallerPlatform() = default;

    // ok only for a valid signature of the publisher: by the signing certificate's SHA-1
    // thumbprint when one is given (hex, any case, blanks ignored), else by its name.
    virtual void verifyInstaller(const QString &path, const QString &publisher,
                                 const QString &thumbprint, QObject *context, Done done) = 0;
    // The program and each argument travel separately, never as one command text.
    virtual void startInstaller(const QString &path, const QStringList &arguments, QObject *context,
                                Done done) = 0;
    virtual void startInstallerElevated(const QString &path, const QStringList &arguments,
                                        QObject *context, Done done) = 0;
    virtual void exitApplication(int code) = 0;
};
