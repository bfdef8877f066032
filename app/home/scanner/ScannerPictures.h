#pragma once

#include <QString>

#include <functional>

class CameraCodeScanner;
class QWidget;
struct BarcodeCapture;

// The picture the scanners read a code from when the camera cannot: a file dialog, or
// whatever a test puts in its place.
namespace ScannerPictures {

// Gets the chosen picture's path, or an empty text when none was chosen.
using Chosen = std::function<void(const QString &path)>;
using Picker = std::function<void(QWidget *parent, Chosen chosen)>;

void choose(QWidget *parent, Chosen chosen);

// The scanners' gallery route: lets the user choose a picture and reads it with the
// scanner. `found` gets a capture holding codes; a picture without any shows
// `noCodeMessage` in a snack bar; `ended` runs once at the end, also when nothing was
// chosen or the file was no picture (an error that is not shown). Nothing runs once
// `screen` is gone.
void readCodes(QWidget *screen, CameraCodeScanner *scanner, const QString &noCodeMessage,
               std::function<void(const BarcodeCapture &)> found, std::function<void()> ended);
// Replaces the file dialog; an empty picker restores it.
void setPicker(Picker picker);

}  // namespace ScannerPictures
