#pragma once

#include <QWidget>

#include <memory>

#include "core/async/Completion.h"
#include "home/scanner/DetectedCode.h"

class CameraCodeScanner;
class NavRoute;
class ScannerChrome;
class ScannerOverlay;

// "Scan UPI QR": the camera reading QR codes only, the first non-empty text closing the page
// with that text (nothing when left by the cross or back). A saved QR picture can be read
// instead, which is the only way on a machine without a camera.
class UpiQrScannerPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpiQrScannerPage)
public:
    explicit UpiQrScannerPage(QWidget *parent = nullptr);
    ~UpiQrScannerPage() override;

    // Pushed full-window on the root navigator, above any sheet; done gets the text or an
    // invalid value.
    static NavRoute *push(QWidget *context, Completion<QVariant> done);

    CameraCodeScanner *scanner() const { return m_scanner; }
    void _onDetect(const BarcodeCapture &capture);
    void _pickFromGallery();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void close(const QVariant &result);

    CameraCodeScanner *m_scanner;
    ScannerOverlay *m_overlay;
    QWidget *m_controls;
    std::unique_ptr<ScannerChrome> m_chrome;
    bool m_done = false;
    bool m_picking = false;
    bool m_torchOn = false;
};
