#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace runner {

// How a launch's command line is taken apart before Qt sees it. The system starts Tandiro
// for a link as `"exe" "<link>"` (Windows) or `Tandiro <link>` (the desktop file's %u), and
// the link is text from anywhere: on Windows a `"` in it ends the quoted argument, so the
// rest would reach Qt as options of its own (-platformpluginpath and the like). A launch
// whose first argument is a link is therefore a link launch: Qt gets the program name
// alone, the link goes to the application as data, and only a well-formed link of the
// app's own schemes is kept.
struct LaunchSplit {
    bool forLink = false;
    // The link to hand to the application; empty when it was refused.
    std::optional<QString> link;
};

// argv as the C runtime split it (Linux), without the program: a link launch when the
// first argument starts with a scheme and "://".
LaunchSplit splitLaunchArguments(const QStringList &arguments, const QStringList &schemes);

// The whole command line as Windows keeps it (GetCommandLineW), program first: a link
// launch when what follows the program starts, quoted or not, with a scheme and "://".
// The link is everything between the first and the last quote (or the rest of the line),
// read as one text whatever it holds.
LaunchSplit splitWindowsCommandLine(const QString &commandLine, const QStringList &schemes);

// A link of one of the schemes that QUrl reads strictly and that holds no quote, blank
// or control character.
bool isOwnLink(const QString &link, const QStringList &schemes);

// The process's command line as the system keeps it: GetCommandLineW on Windows; nothing
// elsewhere, where argv is what the system passed.
std::optional<QString> systemCommandLine();

}  // namespace runner
