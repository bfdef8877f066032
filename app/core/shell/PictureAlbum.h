#pragma once

#include <QString>

// The computer's picture album: a folder of that name inside the user's Pictures folder,
// and one inside the Videos folder for videos. Only a file whose bytes decode as a picture
// is saved as a picture; the answer says whether it landed. Both read and copy the whole
// file: callers on the UI thread run them on a worker.
namespace PictureAlbum {

// Where the album's pictures go; the folder may not exist yet.
QString folder(const QString &album);
// Copies the picture into the album under its own file name, numbered when that name is
// taken. False (and nothing written) for a file that is not a picture or cannot be copied.
bool savePicture(const QString &file, const QString &album);

// Where the album's videos go; the folder may not exist yet.
QString videoFolder(const QString &album);
// Copies the video into the album's video folder under its own file name, numbered when
// that name is taken. False (and nothing written) when it cannot be copied.
bool saveVideo(const QString &file, const QString &album);

}  // namespace PictureAlbum
