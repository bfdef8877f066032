#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

#include "components/BoxShape.h"

// The filled, rounded box the confirmation sheets and their grey action tiles are
// drawn on.
class SheetBox final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetBox)
public:
    SheetBox(QColor fill, CornerRadii radii, QWidget *parent = nullptr);

    QColor fill() const { return m_fill; }
    // A new fill, with the ink of the plain labels on it.
    void setFill(const QColor &fill);
    // For a fill the theme gives: taken from fill now and on every theme change.
    SheetBox *followFill(std::function<QColor()> fill);
    // The grey box of a sheet's action tiles: "D9D9D9" at 20 %, corners 10, spacing 8.
    static SheetBox *actionBox(QWidget *tile, QWidget *parent = nullptr);
    // The sheets' close icon: closes the route the sheet stands on.
    static QWidget *closeIcon(QWidget *sheet);
    static void closeSheet(QWidget *sheet);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    CornerRadii m_radii;
};
