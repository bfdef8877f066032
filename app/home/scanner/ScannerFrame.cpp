/*
 * Connects a scanner page's buttons, camera and overlay, starts the camera, and sizes the layers.
 * User clicks and detections go out through the page's actions, while preview frames go straight
 * from the scanner to the overlay. A page calls wire once when it is built and fit at each resize.
 */
#include "home/scanner/ScannerFrame.h"

#include <QPushButton>
#include <QToolButton>

#include "home/scanner/CameraCodeScanner.h"
#include "home/scanner/ScannerChrome.h"
#include "home/scanner/ScannerOverlay.h"

namespace ScannerFrame {

void wire(QObject *page, ScannerChrome &chrome, CameraCodeScanner *scanner, ScannerOverlay *overlay,
          QWidget *controls, bool &torchOn, Actions actions) {
    QObject::connect(chrome.closeButton(), &QToolButton::clicked, page,
                     [close = actions.close] { close(); });
    // The page is the context object, so the connection ends with it. chrome and torchOn are
    // captured by reference and must live as long as clicks can arrive.
    QObject::connect(chrome.torchButton(), &QToolButton::clicked, page,
                     [&chrome, scanner, &torchOn] {
                         scanner->toggleTorch();
                         torchOn = !torchOn;
                         chrome.showTorch(scanner->torchSupported(), torchOn);
                     });
    QObject::connect(chrome.galleryButton(), &QPushButton::clicked, page,
                     [pick = actions.pickFromGallery] { pick(); });
    QObject::connect(scanner, &CameraCodeScanner::previewChanged, page,
                     [scanner, overlay] { overlay->setPicture(scanner->previewFrame()); });
    QObject::connect(
        scanner, &CameraCodeScanner::detected, page,
        [detected = actions.detected](const BarcodeCapture &capture) { detected(capture); });
    // The controls go above the overlay, which paints the whole page and would otherwise cover
    // them.
    controls->raise();
    scanner->start();
    chrome.showTorch(scanner->torchSupported(), torchOn);
}

void fit(QWidget *page, ScannerOverlay *overlay, QWidget *controls, ScannerChrome &chrome) {
    overlay->setGeometry(page->rect());
    controls->setGeometry(page->rect());
    chrome.veil()->setGeometry(page->rect());
}

}  // namespace ScannerFrame
