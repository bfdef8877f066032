#pragma once

#include <QString>
#include <QUrl>

#include <functional>

#include "core/async/Completion.h"

class QObject;

// Links the dashboard hands to the desktop: the dialer and the chat app. Both seams are
// replaced by tests, so no test ever opens a real application.
namespace desktoplinks {

using Opener = std::function<bool(const QUrl &)>;
// Answers whether some application on the desktop takes links of the scheme.
using HandlerLookup = std::function<void(const QString &scheme, Completion<bool> done)>;

// QDesktopServices::openUrl unless replaced; true when the desktop took the link.
bool open(const QUrl &url);
void setOpener(Opener opener);  // an empty one puts the desktop back

// Asked of the desktop's handler registry off the UI thread unless replaced; done runs
// on the UI thread.
void hasSchemeHandler(const QString &scheme, QObject *context, Completion<bool> done);
void setHandlerLookup(HandlerLookup lookup);  // an empty one puts the desktop back

// The registry read itself: whether a mimeapps.list or mimeinfo.cache of the XDG folders
// names an installed application for x-scheme-handler/<scheme>. Reads files: not on the
// UI thread.
bool schemeHandlerInstalled(const QString &scheme);

}  // namespace desktoplinks
