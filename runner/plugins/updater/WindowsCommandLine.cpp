/*
 * Builds a Windows command line from separate arguments, quoting the ones that need it so that
 * they can be split apart again. The joining function quotes argument by argument and puts single
 * spaces between them.
 */
#include "runner/plugins/updater/WindowsCommandLine.h"

#include <algorithm>

namespace runner {

QString quoteWindowsArgument(const QString &argument) {
    // An empty argument needs quotes too: without them it would vanish between two spaces.
    const bool plain =
        !argument.isEmpty() && std::none_of(argument.begin(), argument.end(), [](QChar c) {
            return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
                   c == QLatin1Char('\v') || c == QLatin1Char('"');
        });
    if (plain) {
        return argument;
    }
    // Backslashes are literal unless they precede a quote; those, and the quote itself,
    // are escaped, and so are the ones before the closing quote.
    QString quoted(QLatin1Char('"'));
    // Counts the backslashes held back until the next character shows whether they need doubling.
    // For \" one is held, so 1 * 2 + 1 = 3 are written before the quote; for \n, a backslash and a
    // letter, just the one.
    int backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        } else {
            quoted += QString(backslashes, QLatin1Char('\\'));
        }
        quoted += c;
        backslashes = 0;
    }
    quoted += QString(backslashes * 2, QLatin1Char('\\'));
    quoted += QLatin1Char('"');
    return quoted;
}

QString windowsCommandLine(const QStringList &arguments) {
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString &argument : arguments) {
        quoted.append(quoteWindowsArgument(argument));
    }
    return quoted.join(QLatin1Char(' '));
}

}  // namespace runner
