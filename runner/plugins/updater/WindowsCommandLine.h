#pragma once

#include <QString>
#include <QStringList>

namespace runner {

// Quotes one argument so that the Windows C runtime reads it back unchanged.
QString quoteWindowsArgument(const QString &argument);

// The arguments joined into one command-line text, each quoted as needed.
QString windowsCommandLine(const QStringList &arguments);

}  // namespace runner
