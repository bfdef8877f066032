#pragma once

#include <functional>

class CameraCodeScanner;
class QObject;
class QWidget;
class ScannerChrome;
class ScannerOverlay;
struct BarcodeCapture;

// What every camera code page does around its own texts: the chrome's close, torch and
// gallery buttons, the preview and detections of the scanner wired to the page, the camera
// started, and the layers laid over the whole page.
namespace ScannerFrame {

struct Actions {
    std::function<void()> close;
    std::function<void()> pickFromGallery;
    std::function<void(const BarcodeCapture &)> detected;
};

// torchOn is the page's own flag, kept in step with the torch button.
void wire(QObject *page, ScannerChrome &chrome, CameraCodeScanner *scanner, ScannerOverlay *overlay,
          QWidget *controls, bool &torchOn, Actions actions);
// The preview, the controls and the chrome's veil over the page's whole area.
void fit(QWidget *page, ScannerOverlay *overlay, QWidget *controls, ScannerChrome &chrome);

}  // namespace ScannerFrame
