#pragma once

#include <QString>

// Files the app writes for a moment (camera shots, edited and re-encoded pictures, share
// cards, viewer downloads): in a folder of this user only, under names no one can guess,
// never in the shared temporary folder where another account could plant or read them.
namespace privatetemp {

// The folder, made on first use with owner-only rights: below the runtime location (or the
// cache location where there is none), "tandiro-tmp". Empty when it cannot be made private.
QString folder();

// A new empty file in that folder, made exclusively: "<stem>_<random>.<suffix>". Empty when
// none could be made. The caller writes it and removes it.
QString newFile(const QString &stem, const QString &suffix);

// A new folder in it for the process's run, removed at exit; empty when none.
QString runFolder(const QString &stem);

}  // namespace privatetemp
