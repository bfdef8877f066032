#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;
class SaleCodeScan;

// The scanner box above the sale editor's cart: the live camera view while the scanner is
// active, else the black box with "Activate Scanner". On a phone-sized layout the button
// switches the camera on; on wider ones it asks the linked phone to scan, unless the box
// is made camera-only.
class SaleScannerBox final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaleScannerBox)

public:
    // phoneOnWide: a wide layout asks the linked phone; off, the button always starts the
    // camera (the purchase editor).
    SaleScannerBox(SaleCodeScan &scan, QWidget *parent = nullptr, bool phoneOnWide = true);

    QPushButton *activateButton() const { return m_activate; }
    QWidget *cameraView() const { return m_camera; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onActivate();
    void showActive(bool active);
    void clipToCorners();

    SaleCodeScan &m_scan;
    QWidget *m_inactive = nullptr;
    QPushButton *m_activate = nullptr;
    QPointer<QWidget> m_camera;
    bool m_phoneOnWide = true;
};
