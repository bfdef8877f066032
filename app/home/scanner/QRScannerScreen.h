#pragma once

#include <QWidget>

#include <memory>

#include "core/async/Completion.h"
#include "home/scanner/DetectedCode.h"

class CameraCodeScanner;
class NavRoute;
class ScannerChrome;
class ScannerOverlay;

// A full-window scanner that reads one code and closes, handing the code's text to its
// opener (nothing when closed by the cross or the back action). A code can also be read
// from a picture on disk; without a camera that is the only way.
class QRScannerScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QRScannerScreen)
public:
    explicit QRScannerScreen(QWidget *parent = nullptr);
    ~QRScannerScreen() override;

    // Pushes the scanner on the window's navigator; done gets the text, or an invalid
    // value when the scanner closed without one.
    static NavRoute *push(QWidget *context, Completion<QVariant> done);

    CameraCodeScanner *scanner() const { return m_scanner; }
    ScannerOverlay *overlay() const { return m_overlay; }
    bool torchOn() const { return m_torchOn; }
    bool done() const { return m_done; }
    bool picking() const { return m_picking; }

    void _onDetect(const BarcodeCapture &capture);
    void _pickFromGallery();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void close(const QVariant &result);
    void setPicking(bool picking);

    CameraCodeScanner *m_scanner;
    ScannerOverlay *m_overlay;
    QWidget *m_controls;
    std::unique_ptr<ScannerChrome> m_chrome;
    bool m_torchOn = false;
    bool m_done = false;
    bool m_picking = false;
};
