#pragma once

#include <QWidget>

// The ground under a screen's cards: the palette's window colour, filled on this thread in
// bands (the raster engine hands a tall fill to its thread pool and waits for it). It
// paints all it covers, so nothing under it is painted again when its cards move.
class PlainGround final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlainGround)
public:
    explicit PlainGround(QWidget *parent = nullptr);

    void setGround(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;
};
