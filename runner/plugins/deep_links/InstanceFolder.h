#pragma once

#include <QString>

#include <optional>

namespace runner {

// Where the single-instance socket and lock may live: a folder that only this account
// can write. Another account that made the folder first (or left a link in its place)
// could otherwise point the lock at a file of its choosing or hold it to stop every start.
namespace instancefolder {

// The folder when it is a real directory (not a link) owned by this account and closed
// to everyone else; why not, when not.
bool isPrivate(const QString &path, QString *why);

// The runtime folder when it is private; else a folder "tandiro-instance" made (0700)
// under the account's own cache folder. None, with why, when neither is private.
std::optional<QString> choose(QString *why);

// A short tag of this account and of the data folders this launch uses: copies started
// with other data folders are other instances.
QString tag();

}  // namespace instancefolder

}  // namespace runner
