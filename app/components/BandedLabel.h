#pragma once

#include <QLabel>

// A label whose style sheet's ground and border are drawn in bands of a few lines. Qt
// draws a rounded ground as one fill, and the spans of even a small rounded square are
// enough for the raster engine to hand them to its thread pool in parts while the UI
// thread waits. A band clips the same drawing, so the pixels are the same.
class BandedLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BandedLabel)
public:
    explicit BandedLabel(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
