#pragma once

#include <QString>
#include <QUrl>

#include <functional>

#include "core/async/Completion.h"

class QObject;

// Links and files handed to the desktop: the dialer, the chat app, a spreadsheet. The seams
// are replaced by tests, so no test ever opens a real application.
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

// Whether some application on the desktop opens files of the MIME type, asked as above.
void hasMimeHandler(const QString &mimeType, QObject *context, Completion<bool> done);
void setMimeHandlerLookup(HandlerLookup lookup);  // an empty one puts the desktop back

// The registry read itself: whether a mimeapps.list or mimeinfo.cache of the XDG folders
// names an installed application for x-scheme-handler/<scheme>, or for the MIME type.
// Reads files: not on the UI thread.
bool schemeHandlerInstalled(const QString &scheme);
bool mimeHandlerInstalled(const QString &mimeType);

}  // namespace desktoplinks
