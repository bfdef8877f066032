#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

class QVariantAnimation;

// The camera picture filling the screen, a dark layer with a clear window in its middle,
// white corner brackets round the window and a scan line moving down and up inside it.
// The QR scanner uses a window of 260 by 260; the barcode scanner a wider one.
class ScannerOverlay final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScannerOverlay)
public:
    static constexpr int sweepMs = 2000;  // one way; the line then comes back

    explicit ScannerOverlay(QSize window, QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    QRectF windowRect() const;
    // The scan line's place, 0 at the window's top and 1 at its lowest.
    qreal linePosition() const;
    QVariantAnimation *animation() const { return m_sweep; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize m_window;
    QImage m_picture;
    QVariantAnimation *m_sweep;
};
