#pragma once

#include <QString>

// The computer's picture album: a folder of that name inside the user's Pictures folder.
// Only a file whose bytes decode as a picture is saved; the answer says whether it landed.
namespace PictureAlbum {

// Where the album's pictures go; the folder may not exist yet.
QString folder(const QString &album);
// Copies the picture into the album under its own file name, numbered when that name is
// taken. False (and nothing written) for a file that is not a picture or cannot be copied.
bool savePicture(const QString &file, const QString &album);

}  // namespace PictureAlbum
