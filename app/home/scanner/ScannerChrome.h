#pragma once

#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// What both scanner screens carry over the camera: the top row (close cross, the
// product-name mark, the torch), the gallery button with its busy look, the dark veil
// shown while a picture is read, and the white texts.
class ScannerChrome final {
public:
    // `controls` holds the rows; the veil covers `screen` with `veilMessage`.
    ScannerChrome(QWidget *screen, QWidget *controls, const QString &veilMessage);

    QHBoxLayout *topRow() const { return m_topRow; }
    QHBoxLayout *galleryRow() const { return m_galleryRow; }
    QToolButton *closeButton() const { return m_close; }
    QToolButton *torchButton() const { return m_torch; }
    QPushButton *galleryButton() const { return m_gallery; }
    QWidget *veil() const { return m_veil; }

    // The torch only where the camera has one; its icon lit or not.
    void showTorch(bool supported, bool on);
    // While a picture is read: the button is disabled and busy, the veil is up.
    void showPicking(bool picking);

    static QLabel *whiteText(const QString &text, int size, int weight, QWidget *parent);
    static QLabel *iconLabel(const QString &name, int size, QWidget *parent);

private:
    QHBoxLayout *m_topRow;
    QHBoxLayout *m_galleryRow;
    QToolButton *m_close;
    QToolButton *m_torch;
    QPushButton *m_gallery;
    QLabel *m_galleryIcon;
    QWidget *m_galleryMark;
    QLabel *m_galleryText;
    QWidget *m_veil;
};
